#!/usr/bin/perl
# Checks VelmoDB's databases with Palm::PDB, a reader that no one here wrote.
#
#   palm_pdb_check.pl path/to/VelmoDB
#
# Converts generated sources of 0, 1, 2, 1000 and 65534 puzzles in a fresh
# temporary directory, loads each database with Palm::PDB and compares what
# it reads with the work file. VELMODB_RUNNER, if set, goes in front of the
# program. Exits 77 (skipped) where Palm::PDB is not installed.
use strict;
use warnings;
use File::Temp qw(tempdir);
use Cwd qw(abs_path);

BEGIN {
    unless (eval { require Palm::PDB; require Palm::Raw; Palm::Raw->import; 1 }) {
        print "Palm::PDB is not installed (Debian: libpalm-perl): skipped\n";
        exit 77;
    }
}

my $program = abs_path(shift // die "usage: $0 path/to/VelmoDB\n");
my @runner = split ' ', ($ENV{VELMODB_RUNNER} // '');
my ($passed, $failed) = (0, 0);

sub check {
    my ($ok, $what) = @_;
    if ($ok) { $passed++ } else { $failed++; print "not ok - $what\n" }
    return $ok;
}

# Five source lines of puzzle $i: mixed case, blanks, digits and high bytes.
sub puzzle {
    my ($i) = @_;
    my $text = '';
    for my $row (1 .. 4) {
        my $cells = join '', map {
            my $v = ($i * 7 + $row * 13 + $_ * 5) % 40;
            $v < 26 ? chr(($v % 2 ? 65 : 97) + $v) : $v < 30 ? '*' : $v < 35 ? chr(48 + $v - 30) : chr(0xC0 + $v)
        } 0 .. 13;
        $text .= "$row$cells\n";
    }
    return $text . "5Set " . ($i % 10000) . "\n";
}

for my $n (0, 1, 2, 1000, 65534) {
    my $dir = tempdir(CLEANUP => 1);
    my $description = "Check of $n puzzles";
    open my $src, '>:raw', "$dir/in.vdb" or die "$dir/in.vdb: $!";
    print $src "// generated\n", map { puzzle($_) } 0 .. $n - 1;
    close $src;

    my $pid = fork // die "fork: $!";
    if ($pid == 0) {
        chdir $dir or die;
        open STDOUT, '>', '/dev/null';
        exec @runner, $program, 'in.vdb', 'out.pdb', $description or die "exec: $!";
    }
    waitpid $pid, 0;
    next unless check($? == 0, "$n puzzles: VelmoDB exit status " . ($? >> 8));

    open my $w, '<:raw', "$dir/velmodb.tmp" or die;
    my $work = do { local $/; <$w> };
    close $w;

    my $pdb = Palm::PDB->new;
    $pdb->Load("$dir/out.pdb");
    my $records = $pdb->{records};
    check($pdb->{name} eq $description, "$n: name '$pdb->{name}'");
    check($pdb->{type} eq 'Vmpz' && $pdb->{creator} eq 'Vmpz', "$n: type and creator");
    check(!%{ $pdb->{attributes} }, "$n: no database attribute");
    check($pdb->{version} == 0, "$n: version");
    # Palm::PDB gives dates as Unix times; the file holds 0xAE44D106 since 1904.
    my $date = 0xAE44D106 - 2082844800;
    check($pdb->{ctime} == $date && $pdb->{mtime} == $date, "$n: both dates 1996-08-24 15:32:22");
    check(!defined $pdb->{appinfo} && !defined $pdb->{sort}, "$n: no app info or sort block");
    next unless check(@$records == $n + 1, "$n: record count " . scalar @$records);
    check($records->[0]{data} eq pack('n4', 1, 0, $n, 1), "$n: the header record");
    check(length($work) == 75 * $n, "$n: work file size");
    my $bad = 0;
    for my $i (0 .. $n) {
        my $r = $records->[$i];
        my $want = $i == 0 ? $r->{data} : substr($work, 75 * ($i - 1), 75);
        my $ok = ($i == 0 || length($r->{data}) == 75) && $r->{data} eq $want
            && $r->{id} == 0x6F8000 + $i && $r->{category} == 0
            && join(',', sort keys %{ $r->{attributes} }) eq 'Dirty,dirty';
        $bad++ unless $ok;
        print "not ok - $n: record $i\n" if !$ok && $bad <= 3;
    }
    check($bad == 0, "$n: every record's bytes, size, id, attributes and category");
    print "checked $n puzzles\n";
}

print "$passed passed, $failed failed\n";
exit($failed ? 1 : 0);
