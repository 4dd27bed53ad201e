#!/usr/bin/env perl
# Whether polyglot's log shows that its UCI engine plays with an option set
# to a value: polyglot sent the setoption, or it sent none because the engine
# already had that value (its default, as the engine announced it; polyglot
# then logs 'Not sending option "NAME" since it already has the correct
# value.'). A check option's 1 or 0 stands for true or false.
#
#   polyglot-option.pl LOG NAME VALUE
#
# LOG may be gzipped. Exit status 0 when the engine has the value, 1 when the
# log does not show it, 2 for bad arguments or a log that cannot be read.
use strict;
use warnings;

@ARGV == 3 or do { print STDERR "usage: polyglot-option.pl LOG NAME VALUE\n"; exit 2 };
my ($log, $name, $value) = @ARGV;
my $fh;
if ($log =~ /\.gz$/) {
    open $fh, '-|', 'gzip', '-dc', $log or do { print STDERR "$log: $!\n"; exit 2 };
} else {
    open $fh, '<', $log or do { print STDERR "$log: $!\n"; exit 2 };
}

# The spellings of the value the engine may have been given.
my %spellings = ($value => 1);
$spellings{true} = 1 if $value eq '1';
$spellings{false} = 1 if $value eq '0';

my ($sent, $keptDefault, $default) = (0, 0, undef);
while (my $line = <$fh>) {
    $line =~ s/\r?\n$//;
    if ($line =~ /Engine->Adapter: option name (.+?) type \S+(?: default (.*?))?(?: min | max | var |$)/ && $1 eq $name) {
        $default = $2 // '';
    } elsif ($line =~ /Adapter->Engine: setoption name (.+?) value (.*)$/ && $1 eq $name && $spellings{$2}) {
        $sent = 1;
    } elsif ($line =~ /POLYGLOT Not sending option "(.+)" since it already has the correct value\./ && $1 eq $name) {
        $keptDefault = 1;
    }
}
close $fh;
# The engine's announced default must be the value too: the line alone would
# also pass a value polyglot had from somewhere else.
exit 0 if $sent || ($keptDefault && defined $default && $spellings{$default});
exit 1;
