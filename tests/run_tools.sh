#!/usr/bin/env bash
# What ./run checks before it builds (tools/deps.sh), in sandboxes whose PATH
# holds only the tools a case gives it: the build goes ahead wherever the
# compiler, cmake, make and the libraries are found, Debian or not; otherwise
# what is missing is named, and on Debian the one install command given.
# Then which changes of the source tree make ./run build again.
. "$(dirname "${BASH_SOURCE[0]}")/support/script_test.sh"

# The tools every sandbox has (what the scripts themselves use).
BASE_TOOLS=(bash cat cut sed sort head tr grep find touch mkdir rm wc)

# Stand-ins for tools, by the name a sandbox gives them.
FAKES=$WORK/fakes
mkdir -p "$FAKES"
fake() { printf '#!/bin/sh\n%s\n' "$2" >"$FAKES/$1" && chmod +x "$FAKES/$1"; }
fake nostdinc "exec $(command -v g++) -nostdinc \"\$@\""  # a compiler that finds no system header
fake nothing_installed 'exit 1'                               # dpkg-query
fake apt_log 'echo "apt-get $*" >>"$HOME/apt.log"'
fake user 'echo 1000'                                         # id -u
fake root 'echo 0'
fake cmake_3_16 'echo "cmake version 3.16.3"'
fake succeed 'exit 0'
fake all_installed 'echo "install ok installed"'              # dpkg-query

# sandbox NAME TOOL...: a directory of links to the named tools, TOOL:FAKE a
# stand-in under that name.
sandbox() {
  local dir=$WORK/$1 tool
  shift
  mkdir -p "$dir"
  for tool in "${BASE_TOOLS[@]}" "$@"; do
    case $tool in
    *:*) ln -sf "$FAKES/${tool#*:}" "$dir/${tool%%:*}" ;;
    *) ln -sf "$(command -v "$tool")" "$dir/$tool" ;;
    esac
  done
  echo "$dir"
}

# check PATH_DIR: runs ensure_build_tools there; sets OUT and RC.
check() {
  OUT=$(env -i PATH="$1" HOME="$WORK" PKG_CONFIG_LIBDIR="${PC_DIR:-}" bash -c \
    ". '$ROOT/tools/deps.sh' && ensure_build_tools" 2>&1)
  RC=$?
}

# pc_dir NAME HIDDEN...: a directory of links to every .pc file pkg-config
# knows but the HIDDEN ones, to give it as PKG_CONFIG_LIBDIR.
pc_dir() {
  local dir=$WORK/pc-$1 path file
  shift
  mkdir -p "$dir"
  IFS=: read -r -a path <<<"$(pkg-config --variable pc_path pkg-config)"
  for file in $(find "${path[@]}" -maxdepth 1 -name '*.pc' 2>/dev/null); do
    [[ " $* " == *" $(basename "$file" .pc) "* ]] || ln -sf "$file" "$dir/"
  done
  echo "$dir"
}

# 1. Everything there, no dpkg-query: no Debian, still a build, nothing said.
PC_DIR=$(pc_dir all)
check "$(sandbox all c++ cmake make pkg-config)"
[ $RC -eq 0 ] || fail "everything found but no dpkg-query: refused: $OUT"
[ -z "$OUT" ] || fail "everything found: said something: $OUT"

# A compiler that finds no header of its own, and pkg-config files hidden:
# what each case hides is what is missing.
DEBIAN_USER=(dpkg-query:nothing_installed apt-get:apt_log id:user)
ALL_BUILD_PACKAGES="cmake g++ libchafa-dev libcli11-dev libgif-dev libpng-dev libsdl2-dev libtermkey-dev make pkg-config"

# name | hidden .pc files | tools | said, ";" between | not said
cases=(
  "nosdl|sdl2|c++:nostdinc cmake make pkg-config|SDL2 (pkg-config module sdl2, or SDL2/SDL.h);package manager|apt-get;libpng;giflib;Chafa"
  "nosdl_debian|sdl2|c++:nostdinc cmake make pkg-config ${DEBIAN_USER[*]}|sudo apt-get install -y libsdl2-dev|libpng-dev;libgif-dev;cmake"
  "nochafa_debian|chafa|c++ cmake make pkg-config ${DEBIAN_USER[*]}|Chafa (pkg-config module chafa);sudo apt-get install -y libchafa-dev|SDL2;libtermkey"
  "notermkey_debian|termkey|c++ cmake make pkg-config ${DEBIAN_USER[*]}|libtermkey (pkg-config module termkey);sudo apt-get install -y libtermkey-dev|Chafa"
  "nothing_debian||${DEBIAN_USER[*]}|a C++20 compiler;cmake 3.20 or later;make or ninja;pkg-config;SDL2;libpng;giflib;CLI11;Chafa;libtermkey;sudo apt-get install -y $ALL_BUILD_PACKAGES|package manager"
  "old_cmake||c++ cmake:cmake_3_16 ninja:succeed pkg-config|cmake 3.20 or later (found 3.16.3)|make or ninja;SDL2;apt-get"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name hidden tools wanted unwanted <<<"$entry"
  read -r -a list <<<"$tools"
  # shellcheck disable=SC2086  # the hidden names are words
  PC_DIR=$(pc_dir "$name" $hidden)
  check "$(sandbox "$name" "${list[@]}")"
  [ $RC -ne 0 ] || fail "$name: went on though something is missing"
  [ -z "$hidden" ] || [ "$(wc -l <<<"$OUT")" -le 12 ] || fail "$name: more than 12 lines for one library: $OUT"
  IFS=';' read -r -a want <<<"$wanted"
  for w in "${want[@]}"; do [[ $OUT == *"$w"* ]] || fail "$name: \"$w\" not said: $OUT"; done
  IFS=';' read -r -a avoid <<<"$unwanted"
  for w in "${avoid[@]}"; do [[ $OUT == *"$w"* ]] && fail "$name: \"$w\" said: $OUT"; done
  if [[ $name == *_debian ]] && [ "$(grep -c 'apt-get install' <<<"$OUT")" -ne 1 ]; then
    fail "$name: not one install command: $OUT"
  fi
done

# Installed, yet hidden from pkg-config: no install that cannot help, and the
# search path named as where to look.
PC_DIR=$(pc_dir chafa_installed chafa)
check "$(sandbox chafa_installed c++ cmake make pkg-config dpkg-query:all_installed apt-get:apt_log id:root)"
[ $RC -ne 0 ] && [[ $OUT == *Chafa*"PKG_CONFIG_LIBDIR"* ]] || fail "Chafa installed but hidden: $OUT"
[ -e "$WORK/apt.log" ] && fail "Chafa installed but hidden: apt-get run: $(cat "$WORK/apt.log")"

# As root on Debian the packages are installed, then everything checked again.
rm -f "$WORK/apt.log"
PC_DIR=$(pc_dir nosdl sdl2)
check "$(sandbox root_debian c++:nostdinc cmake make pkg-config dpkg-query:nothing_installed apt-get:apt_log id:root)"
grep -qx 'apt-get install -y --no-install-recommends libsdl2-dev' "$WORK/apt.log" 2>/dev/null ||
  fail "root on Debian: libsdl2-dev not installed alone: $(cat "$WORK/apt.log" 2>/dev/null)"
[ $RC -ne 0 ] && [[ $OUT == *"Still missing"*SDL2* ]] || fail "root on Debian: an install that did not help not said: $OUT"

# Which changes of the source tree count: files and directories anywhere but
# .git, node_modules and the build trees at the top.
tree=$WORK/tree
mkdir -p "$tree"/{frame,.git,build,build-x,tests/web/node_modules,tools}
touch "$tree"/frame/a.cpp "$tree"/tools/build.sh
changed() {
  env -i PATH="$PATH" bash -c "ROOT='$tree'; . '$ROOT/tools/deps.sh'; sources_changed_since '$tree/build/stamp'"
}
stamp() { touch -d '-1 min' "$tree"/frame/a.cpp "$tree"/tools/build.sh "$tree"/frame "$tree"/tools "$tree" && touch "$tree/build/stamp"; }
changed || fail "no stamp yet, yet nothing to build"
for step in "touch $tree/build/x.o" "touch $tree/build-x/y" "touch $tree/.git/index" \
  "touch $tree/tests/web/node_modules/m.js"; do
  stamp
  sleep 0.01
  eval "$step"
  changed && fail "after '$step': a build though no source changed"
done
for step in "touch $tree/frame/a.cpp" "touch $tree/frame/new.h" "rm $tree/frame/a.cpp" "touch $tree/tools/build.sh"; do
  stamp
  sleep 0.01
  eval "$step"
  changed || fail "after '$step': no build"
  touch "$tree/frame/a.cpp"
done

finish run_tools
