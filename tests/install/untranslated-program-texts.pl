#!/usr/bin/perl
# untranslated-program-texts.pl ALLOWED FILE...: prints every Chinese string literal of the program's C++ sources
# that the English interface would show in Chinese: one outside tr(), QT_TR_NOOP(), QT_TRANSLATE_NOOP(),
# QCoreApplication::translate(), and not part of a log statement (qDebug/qCDebug/... or logMessage). Texts that are
# meant to stay as they are (names, folder names, log texts handed to a helper) are listed in ALLOWED, one per line
# as `path "text" why`; an entry that no longer matches a literal is reported too, so the list stays true.
use strict;
use warnings;
use utf8;
use open qw(:std :encoding(UTF-8));

my $allowedFile = shift @ARGV;
my %allowed; # "path\0text" => line in ALLOWED
open(my $list, '<', $allowedFile) or die "$allowedFile: $!";
while (<$list>) {
    next if /^\s*(#|$)/;
    if (/^(\S+)\s+"((?:[^"\\]|\\.)*)"\s+\S/) {
        $allowed{"$1\0$2"} = $.;
    } else {
        print "$allowedFile:$.: not `path \"text\" why`: $_";
    }
}
close $list;

my %used;
for my $path (@ARGV) {
    open(my $source, '<', $path) or die "$path: $!";
    local $/;
    my $text = <$source>;
    close $source;
    # Comments become blanks and character literals harmless, keeping the line breaks for the line numbers.
    $text =~ s{("(?:[^"\\\n]|\\.)*")|('(?:[^'\\\n]|\\.)*')|//[^\n]*|/\*.*?\*/}{
        defined $1 ? $1 : defined $2 ? "' '" : ($& =~ tr/\n//cdr) }gse;
    while ($text =~ /"((?:[^"\\\n]|\\.)*)"/g) {
        my ($literal, $start) = ($1, $-[0]);
        next unless $literal =~ /[\x{4e00}-\x{9fff}]/;
        my $before = substr($text, 0, $start);
        next if $before =~ /\b(?:tr|QT_TR_NOOP|QT_TR_N_NOOP)\(\s*$/;
        next if $before =~ /\b(?:translate|QT_TRANSLATE_NOOP|QT_TRANSLATE_N_NOOP)\(\s*"[^"]*"\s*,\s*$/;
        # The statement so far: from the end of the one before it (or the block's start).
        my ($statement) = $before =~ /([^;{}]*)$/;
        next if $statement =~ /\bq(?:C?(?:Debug|Info|Warning|Critical|Fatal))\b|\blogMessage\(/;
        my $key = "$path\0$literal";
        if (exists $allowed{$key}) {
            $used{$key} = 1;
            next;
        }
        my $line = 1 + ($before =~ tr/\n//);
        print "$path:$line: \"$literal\"\n";
    }
}
for my $key (sort { $allowed{$a} <=> $allowed{$b} } keys %allowed) {
    next if $used{$key};
    my ($path, $literal) = split /\0/, $key;
    print "$allowedFile:$allowed{$key}: \"$literal\" is no longer in $path\n";
}
