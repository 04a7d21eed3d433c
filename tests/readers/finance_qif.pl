#!/usr/bin/perl
# Reads a QIF file with Finance::QIF, a reader that import scripts use, and prints every record
# on one line, fields separated by tabs, in the file's order:
#
#   TYPE  DATE  PAYEE  TOTAL  CATEGORY  SPLITS     a transaction (TYPE as in !Type:, e.g. Type:Bank;
#                                                  SPLITS as CATEGORY=AMOUNT;CATEGORY=AMOUNT...)
#   Account  NAME  TYPE                            an !Account block
#
# Fields are printed as the reader returns them, so a space that a reader would keep shows.
# Any warning of the reader (a line before a !Type: header, an unknown field) ends it with
# status 1.
use strict;
use warnings;
use Finance::QIF;

@ARGV == 1 or die "usage: finance_qif.pl FILE.qif\n";
local $SIG{__WARN__} = sub { die "finance_qif.pl: $_[0]" };

my $qif = Finance::QIF->new(file => $ARGV[0], autodetect => 1);
while (my $record = $qif->next) {
    my $header = $record->{header} // '';
    if ($header eq 'Account') {
        print join("\t", 'Account', $record->{name} // '', $record->{type} // ''), "\n";
        next;
    }
    my $splits = join(';',
        map { ($_->{category} // '') . '=' . ($_->{amount} // '') } @{ $record->{splits} // [] });
    print join("\t", $header, map({ $_ // '' } @{$record}{qw(date payee transaction category)}),
        $splits), "\n";
}
