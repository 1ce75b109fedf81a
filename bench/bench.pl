#!/usr/bin/perl
# Times the whole conversion as a process beside the floor: one process of
# the benchmark's own doing the same file traffic in the converter's block
# size, and nothing else. Runs are paired, the floor right after the
# converter, and the ratio is the median of the pairs. Run through bench/run.sh.
#   bench.pl BUILD_DIR [runs]
use strict;
use warnings;
use Cwd qw(abs_path);
use File::Basename qw(dirname);
use File::Temp qw(tempdir);
use Time::HiRes qw(time);

my $build = abs_path(shift // die "usage: $0 BUILD_DIR [runs]\n");
my $runs = shift // 21;
my $here = dirname(abs_path($0));
my ($program, $checker, $floor) = map { "$build/$_" } qw(VelmoDB VelmoCheck bench/bench_floor);
my $has_time = -x '/usr/bin/time';
my $has_valgrind = !system('valgrind --version >/dev/null 2>&1');
my $has_palm = !system('perl -MPalm::PDB -e1 2>/dev/null');
# The per-line steps are functions of their own that only link-time
# optimisation inlines across files: the cache says whether it was on.
my $lto = do {
    open my $cache, '<', "$build/CMakeCache.txt" or die "$build/CMakeCache.txt: $!";
    my $text = do { local $/; <$cache> };
    $text =~ /^VELMODB_IPO_USED:INTERNAL=(?:1|TRUE|ON|YES)$/mi && $text =~ /^CMAKE_BUILD_TYPE:STRING=Release$/m;
};

sub run_quiet {
    my ($dir, @cmd) = @_;
    my $pid = fork // die "fork: $!";
    if ($pid == 0) {
        chdir $dir or die;
        open STDOUT, '>', '/dev/null';
        exec @cmd or die "exec @cmd: $!";
    }
    waitpid $pid, 0;
    die "failed: @cmd\n" if $? != 0;
}

# Wall time, and the user and system time of the process: the growth of
# the children's times, which the kernel keeps in whole clock ticks, so a
# single run's CPU times are only good as part of a mean.
sub timed {
    my ($dir, @cmd) = @_;
    my ($t, $user, $system) = (time, (times)[2, 3]);
    run_quiet($dir, @cmd);
    my ($user_after, $system_after) = (times)[2, 3];
    return (time - $t, $user_after - $user, $system_after - $system);
}

sub elapsed { return (timed(@_))[0] }

sub median { my @s = sort { $a <=> $b } @_; return $s[@s / 2] }
sub mean { my $sum = 0; $sum += $_ for @_; return $sum / @_ }

# Peak resident memory of the exec'd program itself, in KiB: the median of
# several runs, since a single one varies by whole pages.
sub peak_rss {
    my ($dir, @cmd) = @_;
    return undef unless $has_time;
    my @kib;
    for (1 .. 7) {
        run_quiet($dir, '/usr/bin/time', '-o', "$dir/rss", '-f', '%M', @cmd);
        open my $f, '<', "$dir/rss" or die;
        chomp(my $k = <$f>);
        push @kib, $k;
    }
    return median(@kib);
}

sub line_count {
    my ($path) = @_;
    open my $f, '<:raw', $path or die "$path: $!";
    my ($lines, $block) = (0, '');
    $lines += ($block =~ tr/\n//) while read $f, $block, 1 << 20;
    return $lines;
}

sub instructions {
    my ($dir, @cmd) = @_;
    return undef unless $has_valgrind;
    my $out = `cd '$dir' && valgrind --tool=callgrind --callgrind-out-file=/dev/null @cmd 2>&1 >/dev/null`;
    return $out =~ /Collected : (\d+)/ ? $1 : undef;
}

# name, puzzles, comment lines before each puzzle
my @sources = (['1', 1, 0], ['1000', 1000, 0], ['65534', 65534, 0], ['65534+prose', 65534, 36]);
my %row;
printf "%-12s %8s %11s %11s %7s %9s %11s %9s\n", 'source', 'MB', 'converter', 'floor', 'ratio', 'ms/MB',
    'rss conv', 'checker';
for my $s (@sources) {
    my ($name, $n, $comments) = @$s;
    my $dir = tempdir(CLEANUP => 1);
    system("perl '$here/gen.pl' $n $comments > '$dir/in.vdb'") == 0 or die;
    my $work = 75 * $n;
    my $db = 96 + 83 * $n;
    my @convert = ($program, 'in.vdb', 'out.pdb', 'Bench');
    my @floor = ($floor, 'in.vdb', $work, $db);
    my @check = ($checker, 'in.vdb');
    elapsed($dir, @$_) for \@convert, \@floor, \@check, \@convert, \@floor, \@check;    # warm-up
    my (@c, @f, @ratio, @k, @cu, @cs, @fu, @fs);
    for (1 .. $runs) {
        my ($c, $cu, $cs) = timed($dir, @convert);
        my ($f, $fu, $fs) = timed($dir, @floor);
        push @c, $c;
        push @f, $f;
        push @cu, $cu;
        push @cs, $cs;
        push @fu, $fu;
        push @fs, $fs;
        push @ratio, $c / $f;
        push @k, elapsed($dir, @check);
    }
    -s "$dir/out.pdb" == $db or die "unexpected database size\n";
    my $size = -s "$dir/in.vdb";
    my $r = $row{$name} = {
        mb => $size / 1e6,
        conv => median(@c),
        floor => median(@f),
        ratio => median(@ratio),
        check => median(@k),
        conv_user => mean(@cu),
        conv_system => mean(@cs),
        floor_user => mean(@fu),
        floor_system => mean(@fs),
        rss => peak_rss($dir, @convert),
        instr => instructions($dir, @convert),
        check_instr => $comments ? undef : instructions($dir, @check),
        lines => $comments ? line_count("$dir/in.vdb") : undef,
    };
    printf "%-12s %8.2f %9.2fms %9.2fms %7.2f %9.2f %7s KiB %7.2fms\n", $name, $r->{mb}, 1000 * $r->{conv},
        1000 * $r->{floor}, $r->{ratio}, 1000 * $r->{conv} / $r->{mb}, $r->{rss} // 'n/a', 1000 * $r->{check};
    if ($name eq '65534' && $has_palm) {
        my $t = elapsed($dir, 'perl', "$here/palm_convert.pl", 'in.vdb', 'palm.pdb', 'Bench');
        printf "             for scale, the same conversion in Perl with Palm::PDB: %.0f ms, once\n", 1000 * $t;
    }
}

# The same pack with a mistake in every puzzle, of four kinds in turn: a
# list mark before row 2, a page break before row 3, rows 1 and 2 joined,
# row 2 written twice. VelmoCheck searches a repair at each.
my $broken = do {
    my $dir = tempdir(CLEANUP => 1);
    system("perl '$here/gen.pl' 65534 > '$dir/clean.vdb'") == 0 or die;
    open my $in, '<:raw', "$dir/clean.vdb" or die;
    open my $out, '>:raw', "$dir/in.vdb" or die;
    my ($puzzle, $held) = (0, '');
    while (my $line = <$in>) {
        my ($kind) = $line =~ /^\s*([1-5])/;
        my $how = $puzzle % 4;
        if (!defined $kind) {
        } elsif ($kind == 1 && $how == 2) {
            ($held = $line) =~ s/\r?\n$//;
            next;
        } elsif ($kind == 2 && $how == 2) {
            $line = $held . $line =~ s/^\s+//r;
        } elsif ($kind == 2 && $how == 0) {
            $line = "- $line";
        } elsif ($kind == 3 && $how == 1) {
            $line = "\f$line";
        } elsif ($kind == 2 && $how == 3) {
            $line = $line x 2;
        }
        $puzzle++ if defined $kind && $kind == 5;
        print $out $line;
    }
    close $out;
    my (@check, @fix);
    # Both end with status 1 (errors are left, or were found): timed by hand.
    for (1 .. 5) {
        system("cp '$dir/in.vdb' '$dir/copy.vdb'") == 0 or die;
        my $t = time;
        system("'$checker' '$dir/in.vdb' >/dev/null 2>&1");
        push @check, time - $t;
        $t = time;
        system("'$checker' --fix '$dir/copy.vdb' >/dev/null 2>&1");
        push @fix, time - $t;
    }
    # A joined line's second part loses its indentation: the file is mended, not the same bytes.
    {check => median(@check), fix => median(@fix), restored => !system("'$checker' '$dir/copy.vdb' >/dev/null 2>&1")};
};

my ($one, $mixed, $prose) = @row{ '1', '65534', '65534+prose' };
sub verdict { return $_[0] ? 'met' : 'MISSED' }
print "\nGoals:\n";
printf "  link-time optimisation in the build:         %s\n", $lto ? 'on' : 'OFF (the numbers below are not the release\'s)';
printf "  65534 puzzles within 1.3 x the floor:        %.2f x   %s\n", $mixed->{ratio}, verdict($mixed->{ratio} <= 1.3);
printf "  the 244 MB source within 1.45 x the floor:   %.2f x   %s\n", $prose->{ratio}, verdict($prose->{ratio} <= 1.45);
printf "  ... and then within 1.3 x:                   %.2f x   %s\n", $prose->{ratio}, verdict($prose->{ratio} <= 1.3);
my ($per_mixed, $per_prose) = (1000 * $mixed->{conv} / $mixed->{mb}, 1000 * $prose->{conv} / $prose->{mb});
printf "  ms per MB, 5 MB and 244 MB sources:          %.2f and %.2f   %s\n", $per_mixed, $per_prose,
    verdict($per_prose <= $per_mixed);
printf "  VelmoCheck no slower than VelmoDB:           %.2f ms against %.2f ms   %s\n", 1000 * $mixed->{check},
    1000 * $mixed->{conv}, verdict($mixed->{check} <= $mixed->{conv});
printf "  a mistake in every puzzle, checked in 1 s:    %.2f ms   %s\n", 1000 * $broken->{check},
    verdict($broken->{check} <= 1);
printf "  ... and fixed in 1 s, no error left:          %.2f ms, %s   %s\n", 1000 * $broken->{fix},
    $broken->{restored} ? 'none left' : 'errors left', verdict($broken->{fix} <= 1 && $broken->{restored});
if ($has_time) {
    my $grow = $mixed->{rss} - $one->{rss};
    my $grow_prose = $prose->{rss} - $mixed->{rss};
    printf "  memory growth, 1 to 65534 puzzles:           %d KiB   %s\n", $grow, verdict($grow <= 256);
    printf "  memory growth, 65534 puzzles to 240 MB:      %d KiB   %s\n", $grow_prose, verdict($grow_prose <= 256);
}
if (defined $mixed->{instr} && defined $one->{instr}) {
    my $per = ($mixed->{instr} - $one->{instr}) / 65533;
    printf "  instructions per puzzle (callgrind):         %.0f   %s\n", $per, verdict($per <= 500);
}

# Not goals: where the time goes, to compare two builds by.
print "\nMeasures:\n";
if (defined $mixed->{check_instr} && defined $one->{check_instr}) {
    printf "  VelmoCheck's instructions per puzzle:        %.0f\n", ($mixed->{check_instr} - $one->{check_instr}) / 65533;
}
if (defined $prose->{instr} && defined $one->{instr}) {
    printf "  instructions per line, 244 MB:               %.0f of %d lines\n",
        ($prose->{instr} - $one->{instr}) / $prose->{lines}, $prose->{lines};
}
printf "  244 MB, user and system time (mean):         converter %.1f and %.1f ms, floor %.1f and %.1f ms\n",
    map { 1000 * $prose->{$_} } qw(conv_user conv_system floor_user floor_system);
