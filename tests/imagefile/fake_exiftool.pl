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
#                 and reports no file updated. With "-MakerNotes" among the arguments and
#                 FAKE_EXIFTOOL_SPLIT_EXIF set in its environment, it splits TARGET's first EXIF
#                 segment in two instead, as the tool writes a block too large for one; when
#                 that is "lose-jpegs", the other ".jpg" files beside TARGET go as well; with
#                 FAKE_EXIFTOOL_ALSO_WRITE set, it also appends "changed" to the file it names,
#                 as another program writing that file meanwhile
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

# The JPEG's first APP1 "Exif" segment as two, each with its own "Exif\0\0", the second
# holding the continuation of the first's block.
sub SplitExif {
    my $target = shift;
    open(my $fh, '<:raw', $target) or die;
    local $/;
    my $jpeg = <$fh>;
    close $fh;
    my $pos = 2;
    while ($pos + 4 <= length $jpeg) {
        my ($marker, $length) = unpack('x C n', substr($jpeg, $pos, 4));
        last if $marker == 0xDA;
        my $data = substr($jpeg, $pos + 4, $length - 2);
        if ($marker == 0xE1 and substr($data, 0, 6) eq "Exif\0\0") {
            my $block = substr($data, 6);
            my $half = int(length($block) / 2);
            my $segments = '';
            for my $part (substr($block, 0, $half), substr($block, $half)) {
                $segments .= pack('C C n', 0xFF, 0xE1, 2 + 6 + length $part) . "Exif\0\0" . $part;
            }
            substr($jpeg, $pos, 2 + $length) = $segments;
            open($fh, '>:raw', $target) or die;
            print $fh $jpeg;
            close $fh;
            return;
        }
        $pos += 2 + $length;
    }
}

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
            if (my $other = $ENV{FAKE_EXIFTOOL_ALSO_WRITE}) {
                open(my $fh, '>>', $other) or die;
                print $fh "changed";
                close $fh;
            }
            if (grep { $_ eq '-Broken' } @args) {
                rename($target, "${target}_original");
                open(my $fh, '>', $target) or die;
                print $fh "broken";
                close $fh;
                print "    0 image files updated\n";
            } elsif ((my $split = $ENV{FAKE_EXIFTOOL_SPLIT_EXIF}) and grep { $_ eq '-MakerNotes' } @args) {
                SplitExif($target);
                if ($split eq 'lose-jpegs') {
                    (my $folder = $target) =~ s{/[^/]*$}{};
                    unlink grep { $_ ne $target } glob("$folder/*.jpg");
                }
                print "    1 image files updated\n";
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
