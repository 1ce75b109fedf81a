#!/usr/bin/perl
# Times the whole conversion as a process beside the floor: the same file
# traffic done by the system's own tools. Run through bench/run.sh.
#   bench.pl path/to/VelmoDB [runs]
use strict;
use warnings;
use Cwd qw(abs_path);
use File::Basename qw(dirname);
use File::Temp qw(tempdir);
use Time::HiRes qw(time);

my $program = abs_path(shift // die "usage: $0 path/to/VelmoDB [runs]\n");
my $runs = shift // 15;
my $here = dirname(abs_path($0));
my $has_time = -x '/usr/bin/time';
my $has_valgrind = !system('valgrind --version >/dev/null 2>&1');
my $has_palm = !system('perl -MPalm::PDB -e1 2>/dev/null');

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

sub elapsed {
    my ($dir, @cmd) = @_;
    my $t = time;
    run_quiet($dir, @cmd);
    return time - $t;
}

sub median { my @s = sort { $a <=> $b } @_; return $s[@s / 2] }

# Peak resident memory of the exec'd program itself, in KiB: the median of
# several runs, since a single one varies by whole pages.
sub peak_rss {
    my ($dir, @cmd) = @_;
    return 'n/a' unless $has_time;
    my @kib;
    for (1 .. 7) {
        run_quiet($dir, '/usr/bin/time', '-o', "$dir/rss", '-f', '%M', @cmd);
        open my $f, '<', "$dir/rss" or die;
        chomp(my $k = <$f>);
        push @kib, $k;
    }
    return median(@kib);
}

sub instructions {
    my ($dir, @cmd) = @_;
    return undef unless $has_valgrind;
    my $out = `cd '$dir' && valgrind --tool=callgrind --callgrind-out-file=/dev/null @cmd 2>&1 >/dev/null`;
    return $out =~ /Collected : (\d+)/ ? $1 : undef;
}

my @sizes = (1, 1000, 65534);
my %row;
printf "%-8s %9s %12s %12s %7s %11s %11s %14s\n", 'puzzles', 'source', 'converter', 'floor', 'ratio',
    'rss conv', 'rss floor', 'instructions';
for my $n (@sizes) {
    my $dir = tempdir(CLEANUP => 1);
    system("perl '$here/gen.pl' $n > '$dir/in.vdb'") == 0 or die;
    my $work = 75 * $n;
    my $db = 96 + 83 * $n;
    open my $h, '>:raw', "$dir/front" or die;
    print $h "\0" x ($db - $work);
    close $h;
    my @convert = ($program, 'in.vdb', 'out.pdb', 'Bench');
    my @floor = ('sh', '-c', "cat in.vdb >/dev/null && head -c $work /dev/zero >floor.tmp && cat front floor.tmp >floor.pdb");
    elapsed($dir, @$_) for \@convert, \@floor, \@convert, \@floor;    # warm-up
    my (@c, @f);
    for (1 .. $runs) {
        push @c, elapsed($dir, @convert);
        push @f, elapsed($dir, @floor);
    }
    -s "$dir/out.pdb" == $db or die "unexpected database size\n";
    my $r = $row{$n} = {
        size => -s "$dir/in.vdb",
        conv => median(@c),
        floor => median(@f),
        rss_conv => peak_rss($dir, @convert),
        rss_floor => peak_rss($dir, @floor),
        instr => instructions($dir, @convert),
    };
    printf "%-8d %9d %10.2fms %10.2fms %7.2f %8s KiB %8s KiB %14s\n", $n, $r->{size}, 1000 * $r->{conv},
        1000 * $r->{floor}, $r->{conv} / $r->{floor}, $r->{rss_conv}, $r->{rss_floor}, $r->{instr} // 'n/a';
    if ($n == $sizes[-1] && $has_palm) {
        my $t = elapsed($dir, 'perl', "$here/palm_convert.pl", 'in.vdb', 'palm.pdb', 'Bench');
        printf "         for scale, the same conversion in Perl with Palm::PDB: %.0f ms, once\n", 1000 * $t;
    }
}

my ($small, $big) = @row{ $sizes[0], $sizes[-1] };
print "\nTargets at $sizes[-1] puzzles:\n";
my $ratio = $big->{conv} / $big->{floor};
printf "  time within 1.5 x the floor:            %.2f x   %s\n", $ratio, $ratio <= 1.5 ? 'met' : 'MISSED';
if ($has_time) {
    my $grow = $big->{rss_conv} - $small->{rss_conv};
    my $floor_grow = $big->{rss_floor} - $small->{rss_floor};
    printf "  memory growth from %d to %d puzzles:   %d KiB (floor: %d KiB)   %s\n", $sizes[0], $sizes[-1], $grow,
        $floor_grow, $grow <= $floor_grow + 200 ? 'met' : 'MISSED';
    printf "  peak resident memory under 4 MiB:       %d KiB   %s\n", $big->{rss_conv},
        $big->{rss_conv} < 4096 ? 'met' : 'MISSED';
}
if (defined $big->{instr} && defined $small->{instr}) {
    printf "  instructions per puzzle (callgrind):    %.0f\n",
        ($big->{instr} - $small->{instr}) / ($sizes[-1] - $sizes[0]);
}
