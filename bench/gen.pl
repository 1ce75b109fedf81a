#!/usr/bin/perl
# Writes a puzzle source of N puzzles to standard output, the way authors
# write them: comments, blank lines, indentation, trailing blanks, and LF and
# CR LF line ends mixed; every puzzle different and valid, as a checked file is.
#   gen.pl N [COMMENTS] > source.vdb
# With COMMENTS, that many comment lines of 100 characters stand before each
# puzzle: a source that is mostly prose.
use strict;
use warnings;

my $n = shift // die "usage: $0 N [COMMENTS]\n";
my $comments = shift // 0;
my $prose = '// ' . substr('The quick brown fox jumps over the lazy dog. ' x 3, 0, 97) . "\n";
binmode STDOUT;
print "// Generated puzzle source, $n puzzles\r\n\r\n";
my @words = qw(Morning Tea Porch Rolling Stone Gathers Fresh Bread Coffee Upon Midnight Dreary);
for my $i (0 .. $n - 1) {
    my $eol = $i % 3 ? "\n" : "\r\n";
    my $indent = $i % 4 == 1 ? "  " : $i % 4 == 2 ? "\t" : "";
    print "// Puzzle ", $i + 1, $eol, $eol if $i % 8 == 0;
    print $prose x $comments;
    for my $row (1 .. 4) {
        my $text = '*' . $words[($i + $row) % @words];
        $text .= '*' . $words[($i * 7 + $row) % @words] while length $text < 14;
        $text = substr($text . '*' x 14, 0, 14);
        substr($text, 13, 1) = '*' if $row == 1 || $row == 4;    # the corners stay blank
        print $indent, $row, $text, ($i % 5 == 0 ? "  " : ""), $eol;
    }
    print $indent, "5Category ", $i, $eol;    # every puzzle its own
}
