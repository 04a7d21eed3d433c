#!/usr/bin/perl
# The transaction lines that gnucash_import.scm must print for a QIF file, worked out from the
# file as Finance::QIF reads it, with the rules of GnuCash's QIF import:
#   - the description is the payee; without a payee, the memo of a transaction without splits;
#   - a transaction with splits is worth the sum of its splits, each split's category gets the
#     split's amount with the sign turned; but when the splits add up to the total with the
#     sign turned (a payment of 60.41 in splits of 43.34 and 17.07), the import turns the sign
#     of every split first (qif-xtn:set-split-amounts! in GnuCash's qif-objects.scm); one
#     without splits moves its total to its category, or to Unspecified when it has none;
#   - the file's own account is the !Account block's name, or ACCOUNT (default Imported).
# The dates must have four-digit years. It knows nothing of how the file was made, so it checks
# the import of any converted file, however large. Prints to the standard error how many
# transactions have a total that differs from the sum of their splits (the import goes by the
# splits).
#
#   gnucash_expected.pl FILE.qif [ACCOUNT]
use strict;
use warnings;
use Finance::QIF;

@ARGV == 1 || @ARGV == 2 or die "usage: gnucash_expected.pl FILE.qif [ACCOUNT]\n";
local $SIG{__WARN__} = sub { die "gnucash_expected.pl: $_[0]" };
my ($path, $own) = ($ARGV[0], $ARGV[1] // 'Imported');

# An amount in cents; the readers take 1,234.50 as 1234.50.
sub cents {
    my ($amount) = @_;
    (my $plain = $amount) =~ s/,//g;
    $plain =~ /^(-?)(\d*)(?:\.(\d{0,2}))?$/ && length($2 . ($3 // '')) > 0
        or die "gnucash_expected.pl: amount '$amount' not understood\n";
    my $value = ($2 || 0) * 100 + substr(($3 // '') . '00', 0, 2);
    return $1 ? -$value : $value;
}

sub shown {
    my ($cents) = @_;
    return sprintf('%s%d.%02d', $cents < 0 ? '-' : '', abs($cents) / 100, abs($cents) % 100);
}

sub iso_date {
    my ($date) = @_;
    my ($month, $day, $year) = map { s/\s//gr } split m{/}, $date;
    defined $year && $year =~ /^\d{4}$/
        or die "gnucash_expected.pl: date '$date' has no four-digit year\n";
    return sprintf('%04d-%02d-%02d', $year, $month, $day);
}

my $qif = Finance::QIF->new(file => $path, autodetect => 1);
my ($lines, $uneven) = ([], 0);
while (my $record = $qif->next) {
    if (($record->{header} // '') eq 'Account') {
        $own = $record->{name};
        next;
    }
    my $payee = $record->{payee} // '';
    my @splits = @{ $record->{splits} // [] };
    my $description = $payee ne '' ? $payee : @splits ? '' : $record->{memo} // '';
    my ($total, @far) = (0);
    if (@splits) {
        my @amounts = map { cents($_->{amount} // '0') } @splits;
        my $sum = 0;
        $sum += $_ for @amounts;
        my $turned = $sum + cents($record->{transaction}) == 0;
        for my $i (0 .. $#splits) {
            my $amount = $turned ? -$amounts[$i] : $amounts[$i];
            $total += $amount;
            push @far, [ $splits[$i]{category} // '', -$amount ];
        }
        $uneven++ if $total != cents($record->{transaction});
    } else {
        $total = cents($record->{transaction});
        my $category = $record->{category} // '';
        push @far, [ $category ne '' ? $category : 'Unspecified', -$total ];
    }
    my @all = sort map { "$_->[0]=" . shown($_->[1]) } @far, [ $own, $total ];
    push @$lines, join("\t", 'txn', iso_date($record->{date}), $description, shown($total),
        join(';', @all));
}
print "$_\n" for sort @$lines;
print STDERR "gnucash_expected.pl: $uneven transactions whose total differs from their splits\n"
    if $uneven;
