#!/bin/sh
# fresh-copy.sh PRISTINE WORK
# Puts the files of WORK back to those of PRISTINE before a timed run, and
# pushes them to stable storage, so that the run's own flushes carry only what
# it wrote. mess.ext is copied only the first time: a run writes its texts
# where the restored index says, so every run writes the same bytes at the
# same place, and copying megabytes of texts before each run would only push
# the run's own data out of the processor's caches.
for file in "$1"/*; do
    [ "${file##*/}" = mess.ext ] && [ -e "$2/mess.ext" ] && continue
    cp -a "$file" "$2/" || exit 1
done
sync "$2"/*
