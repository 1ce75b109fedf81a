#!/usr/bin/perl
# The conversion as a user might write it with Palm::PDB, for scale only
# (Palm::PDB stamps its own modification date and id seed on the file).
#   palm_convert.pl source.vdb out.pdb "Description"
use strict;
use warnings;
use Palm::PDB;
use Palm::Raw;

my ($in, $out, $name) = @ARGV;
open my $fh, '<:raw', $in or die "$in: $!";
my $pdb = Palm::Raw->new;
@$pdb{qw(name type creator)} = ($name, 'Vmpz', 'Vmpz');
$pdb->{ctime} = $pdb->{mtime} = 0xAE44D106 - 2082844800;
my (@rows, %seen);
my $count = 0;
my $header = $pdb->append_Record;
while (my $line = <$fh>) {
    $line =~ tr/\r//d;
    $line =~ s/^\s+|\s+$//g;
    next if $line eq '' || $line =~ m{^//};
    my ($kind, $text) = $line =~ /^([1-5])(.*)$/ or die "bad line $.\n";
    die "duplicate on line $.\n" if $seen{$kind}++;
    $rows[$kind - 1] = $text;
    next unless keys %seen == 5;
    my $board = join '', map { my $r = $_; $r =~ tr/*A-Z/ a-z/; "$r\0" } @rows[0 .. 3];
    substr($board, $_, 1) = '*' for 0, 13, 45, 58;
    my $record = $pdb->append_Record;
    $record->{data} = $board . pack('a15', $rows[4]);
    $record->{attributes}{dirty} = 1;
    $record->{id} = 0x6F8000 + ++$count;
    (%seen, @rows) = ();
}
$header->{data} = pack 'n4', 1, 0, $count, 1;
$header->{id} = 0x6F8000;
$header->{attributes}{dirty} = 1;
$pdb->Write($out);
