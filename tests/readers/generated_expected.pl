#!/usr/bin/perl
# The transaction lines that gnucash_import.scm must print for the import-ready conversion of a
# generated export, worked out from the generator's own listing of what it wrote
# (bench/generate.cc --transactions), not from the QIF file:
#
#   generated_expected.pl LISTING [ACCOUNT]
#
# The listing's lines are DATE, PAYEE, TOTAL and CATEGORY=AMOUNT;... with the amounts signed
# by their meaning. What the conversion does to them, by its rules:
#   - the date keeps its four-digit year;
#   - a transaction whose only category line carries its total is a plain one (an L line);
#     any other is written with its category lines as splits;
#   - a category name has its first colon written as "*" and then its first slash as "@" when
#     they stand among its first 15 characters, and is then cut to 15 characters.
# What GnuCash's QIF import makes of that (as gnucash_expected.pl states it): the description
# is the payee; a plain transaction moves its total from the own account (ACCOUNT, default
# Imported) to its category; a split one is worth the sum of its splits, and each split's
# category gets the split's amount with the sign turned, except that splits adding up to the
# total with the sign turned have their signs turned first. Lines come out sorted.
use strict;
use warnings;

@ARGV == 1 || @ARGV == 2 or die "usage: generated_expected.pl LISTING [ACCOUNT]\n";
my ($listing, $own) = ($ARGV[0], $ARGV[1] // 'Imported');

sub cents {
    my ($amount) = @_;
    $amount =~ /^(-?)(\d+)\.(\d\d)$/ or die "generated_expected.pl: amount '$amount'\n";
    my $value = $2 * 100 + $3;
    return $1 ? -$value : $value;
}

sub shown {
    my ($cents) = @_;
    return sprintf('%s%d.%02d', $cents < 0 ? '-' : '', abs($cents) / 100, abs($cents) % 100);
}

sub adjusted {
    my ($name) = @_;
    for my $mark ([':', '*'], ['/', '@']) {
        my $at = index($name, $mark->[0]);
        substr($name, $at, 1) = $mark->[1] if $at >= 0 && $at < 15;
    }
    return substr($name, 0, 15);
}

open(my $in, '<', $listing) or die "generated_expected.pl: $listing: $!\n";
my @lines;
while (my $line = <$in>) {
    chomp $line;
    my ($date, $payee, $total, $categories) = split /\t/, $line, -1;
    defined $categories or die "generated_expected.pl: line $. has not four fields\n";
    my ($month, $day, $year) = $date =~ m{^(\d{1,2})/(\d{1,2})/(\d{4})$}
        or die "generated_expected.pl: date '$date'\n";
    my @parts = map { [ /^(.*)=([^=]*)$/ ] } split /;/, $categories;
    my @far;
    my $own_value;
    if (@parts == 1 && $parts[0][1] eq $total) {
        $own_value = cents($total);
        @far = ([ adjusted($parts[0][0]), -$own_value ]);
    } else {
        my @amounts = map { cents($_->[1]) } @parts;
        my $sum = 0;
        $sum += $_ for @amounts;
        my $sign = $sum + cents($total) == 0 ? -1 : 1;
        $own_value = $sign * $sum;
        for my $i (0 .. $#parts) {
            push @far, [ adjusted($parts[$i][0]), -$sign * $amounts[$i] ];
        }
    }
    my @splits = sort map { "$_->[0]=" . shown($_->[1]) } @far, [ $own, $own_value ];
    push @lines, join("\t", 'txn', sprintf('%04d-%02d-%02d', $year, $month, $day), $payee,
        shown($own_value), join(';', @splits));
}
print "$_\n" for sort @lines;
