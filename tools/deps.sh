# Sourced by ./run and ./test: installs the Debian packages a step needs.
# ensure_packages PKG... installs what is missing, as root or through sudo;
# otherwise it prints the one command to run and fails.

missing_packages() {
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || printf '%s ' "$pkg"
  done
}

ensure_packages() {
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

# What building the programs and the recorder needs.
BUILD_PACKAGES=(cmake make g++ pkg-config libsdl2-dev libpng-dev libgif-dev libcli11-dev libchafa-dev libtermkey-dev)
# What the tests and benchmarks add.
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev libvterm-dev tmux)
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
# fullscreen, keys typed into it, window queries and screen grabs, and a
# terminal (tmux) for the banner.
WINDOW_TEST_PACKAGES=(xvfb openbox xdotool x11-utils imagemagick tmux)

# build_tree DIR [CMAKE ARGS...]: configures (once) and builds DIR.
build_tree() {
  local dir=$1
  shift
  local jobs
  jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
  cmake -S "$ROOT" -B "$ROOT/$dir" "$@" >/dev/null
  cmake --build "$ROOT/$dir" -j "$jobs"
}
