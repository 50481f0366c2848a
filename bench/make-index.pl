#!/usr/bin/perl
# make-index.pl FROM TO COUNT
#
# Writes into TO a message index (messpnt.ext) of COUNT messages and the texts
# (mess.ext) they point at: each text a copy of the first message of FROM, as
# a run of talmira left it there, the recipients taking turns. Every entry is
# valid, so a run reads what the host would leave, and talmira-messages lists
# the files as undamaged.
use strict;
use warnings;

my ($from, $to, $count) = @ARGV;
die "usage: make-index.pl FROM TO COUNT (COUNT at most 32767)\n"
    unless defined $count && $count =~ /^\d+$/ && $count <= 32767;

open my $index, '<:raw', "$from/messpnt.ext" or die "$from/messpnt.ext: $!\n";
read($index, my $head, 10) == 10 or die "$from/messpnt.ext: no entry\n";
my ($held, $recipient, $position, $length) = unpack 's< s< l< s<', $head;
die "$from/messpnt.ext: no message\n" if $held < 1 || $position < 1 || $length < 1;

open my $texts, '<:raw', "$from/mess.ext" or die "$from/mess.ext: $!\n";
seek $texts, $position - 1, 0 or die "$from/mess.ext: $!\n";
read($texts, my $text, $length) == $length or die "$from/mess.ext: text cut short\n";

open my $out, '>:raw', "$to/messpnt.ext" or die "$to/messpnt.ext: $!\n";
print {$out} pack 's<', $count;
print {$out} pack 's< l< s<', 1 + $_ % 11, 1 + $_ * $length, $length for 0 .. $count - 1;
close $out or die "$to/messpnt.ext: $!\n";

open $out, '>:raw', "$to/mess.ext" or die "$to/mess.ext: $!\n";
print {$out} $text x $count;
close $out or die "$to/mess.ext: $!\n";
