#!/bin/sh
# The compilers' launcher (CMakeLists.txt): runs the compiler command it is given (ccache and the compiler).
# A precompiled header compiled again loses its old file first: ccache takes a "<header>.gch" lying beside a
# header given with -include for one the compilation reads, so the new header would be keyed on the old one's
# bytes, and no fresh clone, which has no old one, would find it in the cache (nor anything built with it).
anterior=
for a in "$@"; do
  if [ "$anterior" = "-o" ]; then
    case "$a" in
      *.gch | *.pch) rm -f "$a" ;;
    esac
  fi
  anterior="$a"
done
exec "$@"
