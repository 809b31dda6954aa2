#!/usr/bin/perl
# Reads a multiple-index file with Perl XBase (Debian's libdbd-xbase-perl)
# and prints what it sees, one fact a line, for mdx_interop_test.cpp:
#
#   xbase_mdx_walk.pl tags MDX
#       "TAG name key_length entry_length keys_per_node unique" per tag
#   xbase_mdx_walk.pl walk MDX TAG
#       "E hexkey recno" for every entry of the tag, in the order it walks
#   xbase_mdx_walk.pl seek MDX TAG HEXKEY COUNT
#       "E hexkey recno" for the first COUNT entries from the key on
#   xbase_mdx_walk.pl cursor DBF MDX TAG FIELD [HEXKEY]
#       "R recno value" for the table's records in the tag's order (the
#       cursor skips deleted records), from the key on when one is given
use strict;
use warnings;
use XBase;
use XBase::Index;

sub fail { print STDERR "xbase_mdx_walk: @_\n"; exit 2; }

my $mode = shift @ARGV or fail('no mode');

if ($mode eq 'tags') {
  my ($mdx) = @ARGV;
  my $index = XBase::Index->new($mdx) or fail(XBase::Index->errstr);
  for my $name ($index->tags) {
    my $t = $index->{'tags'}{$name};
    print join(' ', 'TAG', $name, $t->{'key_length'}, $t->{'key_record_length'},
               $t->{'max_no_keys_per_page'}, $t->{'unique'}), "\n";
  }
} elsif ($mode eq 'walk' or $mode eq 'seek') {
  my ($mdx, $tag, $hexkey, $count) = @ARGV;
  my $index = XBase::Index->new($mdx, 'tag' => $tag) or fail(XBase::Index->errstr);
  if ($mode eq 'seek') {
    $index->prepare_select_eq(pack('H*', $hexkey)) or fail($index->errstr);
  } else {
    $index->prepare_select or fail($index->errstr);
    $count = -1;
  }
  while ($count--) {
    my ($key, $recno) = $index->fetch;
    last unless defined $recno;
    print 'E ', unpack('H*', $key), " $recno\n";
  }
  my $err = $index->errstr;
  fail($err) if defined $err and length $err;
} elsif ($mode eq 'cursor') {
  my ($dbf, $mdx, $tag, $field, $hexkey) = @ARGV;
  my $table = XBase->new($dbf) or fail(XBase->errstr);
  my $cur = $table->prepare_select_with_index([$mdx, $tag], $field) or fail($table->errstr);
  $cur->find_eq(pack('H*', $hexkey)) if defined $hexkey;
  while (my ($value) = $cur->fetch) {
    $value =~ s/\s+$//;
    print 'R ', $cur->last_fetched + 1, " $value\n";
  }
  $table->close;
} else {
  fail("unknown mode $mode");
}
