#!/usr/bin/perl
# A stand-in for the metadata tool in its stay-open mode, for the driver's tests. Run as
# "<this> -ver" it prints a version and ends; run as "<this> ... -@ FILE" it follows FILE as it
# grows and runs each block ended by "-execute[N]", then prints "{ready[N]}". It knows:
#   -ver          prints "99.0"
#   -echo TEXT    prints TEXT
#   -fail         prints an error line
#   -hang         goes silent for good
#   -gate FILE    prints "tick" every 50 ms until FILE exists, then "opened"
#   -tagsFromFile SOURCE ... TARGET
#                 appends "copied" to TARGET and reports one file updated; with "-Broken" among
#                 the arguments it moves TARGET to TARGET_original, writes "broken" into TARGET
#                 and reports no file updated
#   -overwrite_original ... -sep SEP ... TARGET
#                 a tag write: reports one file updated, or, when FAKE_EXIFTOOL_FAIL_WRITES is
#                 set in its environment, prints an error line (TARGET is not touched)
# Each start ("start FILE") and each block ("exec[N] arg|arg|...") is logged, one line each,
# to the file named by FAKE_EXIFTOOL_LOG.
use strict;
use warnings;

$| = 1;
my $log = $ENV{FAKE_EXIFTOOL_LOG};

sub Log {
    return unless $log;
    open(my $fh, '>>', $log) or return;
    print $fh "@_\n";
    close $fh;
}

sub Pause { select(undef, undef, undef, shift); }

if (@ARGV == 1 and $ARGV[0] eq '-ver') {
    print "99.0\n";
    exit 0;
}

my $file;
for my $i (0 .. $#ARGV - 1) {
    $file = $ARGV[$i + 1] if $ARGV[$i] eq '-@';
}
die "no argument file\n" unless defined $file;
Log("start $file");
$SIG{CONT} = sub { };

sub Run {
    my ($number, @args) = @_;
    Log("exec$number " . join('|', @args));
    if ((grep { $_ eq '-overwrite_original' } @args) and (grep { $_ eq '-sep' } @args)) {
        print $ENV{FAKE_EXIFTOOL_FAIL_WRITES} ? "Error: fake failure\n" : "    1 image files updated\n";
        print "{ready$number}\n";
        return;
    }
    for (my $i = 0; $i < @args; ++$i) {
        my $arg = $args[$i];
        if ($arg eq '-ver') {
            print "99.0\n";
        } elsif ($arg eq '-echo') {
            print $args[++$i], "\n";
        } elsif ($arg eq '-fail') {
            print "Error: fake failure\n";
        } elsif ($arg eq '-hang') {
            Pause(1000) while 1;
        } elsif ($arg eq '-gate') {
            my $gate = $args[++$i];
            until (-e $gate) {
                print "tick\n";
                Pause(0.05);
            }
            print "opened\n";
        } elsif ($arg eq '-tagsFromFile') {
            my $target = $args[-1];
            if (grep { $_ eq '-Broken' } @args) {
                rename($target, "${target}_original");
                open(my $fh, '>', $target) or die;
                print $fh "broken";
                close $fh;
                print "    0 image files updated\n";
            } else {
                open(my $fh, '>>', $target) or die;
                print $fh "copied";
                close $fh;
                print "    1 image files updated\n";
            }
            last;
        }
    }
    print "{ready$number}\n";
}

open(my $in, '<', $file) or die "cannot open $file\n";
my $buffer = '';
my @args;
for (;;) {
    my $got = sysread($in, $buffer, 65536, length $buffer);
    unless ($got) {
        Pause(0.01);
        next;
    }
    while ($buffer =~ s/^([^\n]*)\n//) {
        my $line = $1;
        if ($line =~ /^-execute(\d*)$/) {
            Run($1, @args);
            @args = ();
        } else {
            push @args, $line;
        }
    }
}
