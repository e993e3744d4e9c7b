# Sourced by ./run and ./test: finds or installs what a step needs.
# ensure_packages PKG... installs the Debian packages that are missing, as root
# or through sudo; otherwise it prints the one command to run and fails. Away
# from Debian it checks nothing, and the build itself says what it lacks.
# ensure_build_tools checks what building the programs needs by what it is (a
# compiler, cmake, make or ninja, and SDL2, libpng, giflib and CLI11 as
# pkg-config or the compiler finds them), wherever it came from.

is_debian() { command -v dpkg-query >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1; }

missing_packages() {
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || printf '%s ' "$pkg"
  done
}

ensure_packages() {
  if ! is_debian; then
    echo "Not a Debian system: not checking for $*" >&2
    return 0
  fi
  local missing
  missing=$(missing_packages "$@")
  [ -z "$missing" ] && return 0
  local apt=(apt-get install -y --no-install-recommends $missing)
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing" >&2
    (apt-get update -qq || true) >&2
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" >&2
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    echo "Installing: $missing" >&2
    (sudo apt-get update -qq || true) >&2
    sudo DEBIAN_FRONTEND=noninteractive "${apt[@]}" >&2
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    return 1
  fi
}

# has_header HEADER: the C++ compiler finds #include <HEADER>.
has_header() {
  local cxx
  cxx=$(cxx_compiler) || return 1
  echo "#include <$1>" | "$cxx" -E -x c++ - >/dev/null 2>&1
}

# The C++ compiler CMake will take: $CXX, else the first of c++, g++, clang++.
cxx_compiler() {
  local c
  for c in ${CXX:-} c++ g++ clang++; do
    command -v "$c" >/dev/null 2>&1 && { echo "$c"; return 0; }
  done
  return 1
}

# has_library PKG_CONFIG_MODULE HEADER: pkg-config knows the module, or,
# without pkg-config or a file of it (giflib ships none on some systems), the
# compiler finds the header.
has_library() {
  if command -v pkg-config >/dev/null 2>&1 && pkg-config --exists "$1"; then return 0; fi
  has_header "$2"
}

# missing_build_tools: one line "WHAT|DEBIAN_PACKAGE" for each thing the build lacks.
missing_build_tools() {
  cxx_compiler >/dev/null || echo "a C++20 compiler (c++, g++ or clang++; or CXX)|g++"
  local version
  version=$(cmake --version 2>/dev/null | sed -n 's/^cmake version \([0-9.]*\).*/\1/p')
  if [ -z "$version" ] || [ "$(printf '%s\n' 3.20 "$version" | sort -V | head -1)" != 3.20 ]; then
    echo "cmake 3.20 or later${version:+ (found $version)}|cmake"
  fi
  command -v make >/dev/null 2>&1 || command -v ninja >/dev/null 2>&1 || echo "make or ninja|make"
  has_library sdl2 SDL2/SDL.h || echo "SDL2 (pkg-config module sdl2)|libsdl2-dev"
  has_library libpng png.h || echo "libpng (pkg-config module libpng)|libpng-dev"
  has_library libgif gif_lib.h || echo "giflib (pkg-config module libgif, or gif_lib.h)|libgif-dev"
  has_library CLI11 CLI/CLI.hpp || echo "CLI11 (pkg-config module CLI11)|libcli11-dev"
}

# ensure_build_tools: returns when everything the build needs is found. On
# Debian what is missing is installed (or its one install command printed);
# elsewhere it is named.
ensure_build_tools() {
  local missing
  missing=$(missing_build_tools)
  [ -z "$missing" ] && return 0
  echo "To build, this is missing:" >&2
  cut -d'|' -f1 <<<"$missing" | sed 's/^/  /' >&2
  if is_debian; then
    # shellcheck disable=SC2046
    ensure_packages $(cut -d'|' -f2 <<<"$missing" | sort -u) || return 1
    missing=$(missing_build_tools)
    [ -z "$missing" ] && return 0
    echo "Still missing after the install:" >&2
    cut -d'|' -f1 <<<"$missing" | sed 's/^/  /' >&2
  else
    echo "Install them with the system's package manager, then try again." >&2
  fi
  return 1
}

# sources_changed_since STAMP: succeeds when a file or directory of the source
# tree ($ROOT, less .git, node_modules and the build trees at its top) is newer
# than STAMP, or STAMP is missing. A removed file shows as its directory newer.
sources_changed_since() {
  [ -f "$1" ] || return 0
  [ -n "$(find "$ROOT" \( -path "$ROOT/build*" -o -name .git -o -name node_modules \) -prune -o \
    -newer "$1" -print -quit 2>/dev/null)" ]
}

# What building the programs and the recorder needs.
BUILD_PACKAGES=(cmake make g++ pkg-config libsdl2-dev libpng-dev libgif-dev libcli11-dev libchafa-dev libtermkey-dev)
# What the tests and benchmarks add.
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev libvterm-dev tmux kitty xterm mlterm)
# The point file's fuzz target: clang with its libFuzzer runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# What the web page and its browser tests add: Debian's emscripten (offline,
# no ports), Debian's chromium for the tests, node for the tests and the server.
WEB_PACKAGES=(cmake make emscripten chromium nodejs)

# npm for the tests' one module (playwright-core): Debian's, unless the node
# installed brings its own.
ensure_npm() {
  command -v npm >/dev/null 2>&1 || ensure_packages npm
}

# What the window tests add: an X server of their own, a window manager for
# fullscreen, keys typed into it, window queries and screen grabs, a keyboard
# layout other than the US one, and a terminal (tmux) for the banner.
WINDOW_TEST_PACKAGES=(xvfb openbox xdotool x11-utils x11-xkb-utils imagemagick tmux)

# build_tree DIR [CMAKE ARGS...]: configures and builds DIR.
build_tree() {
  local dir=$1
  shift
  local jobs
  jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
  cmake -S "$ROOT" -B "$ROOT/$dir" "$@" >/dev/null
  cmake --build "$ROOT/$dir" -j "$jobs"
}
