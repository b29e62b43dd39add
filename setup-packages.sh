# Sourced by ./run-tests and ./run-example: installs the Debian packages the build needs when
# they are missing (as root, with apt-get), or says which ones to install.
#   ensure_packages <script name> <package>...
ensure_packages() {
  local who=$1
  shift
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "$who: missing Debian packages: ${missing[*]}" >&2
    echo "$who: install them as root (apt-get install ${missing[*]}) or run this script as root." >&2
    exit 1
  fi
  echo "$who: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! { apt-get update -q && apt-get install -y -q "${missing[@]}"; }; then
    echo "$who: could not install ${missing[*]} with apt-get" >&2
    exit 1
  fi
}

# The packages every build needs: the windowed programs' layer needs Qt 6 Widgets and
# QCustomPlot (its Qt 6 build); Xvfb and xauth run the window smoke test on a virtual display.
build_packages=(g++ cmake ninja-build libgtest-dev libbenchmark-dev zlib1g-dev
                qt6-base-dev libqcustomplot-dev libqt6opengl6-dev xvfb xauth libpugixml-dev)
# FFTW is only the reference beside which the Fourier program's own FFT is benchmarked.
build_packages+=(libfftw3-dev)
# LAPACK likewise, beside which the solution of the normal equations is benchmarked: the
# reference build and OpenBLAS's single-threaded one.
build_packages+=(liblapack-dev libblas-dev libopenblas-serial-dev)
# The archiver that the retrieval program harvel runs on compressed numors (7z).
build_packages+=(p7zip-full)
# The terminal in which the launcher quorbar runs the console programs (its default "xterm -e").
build_packages+=(xterm)
