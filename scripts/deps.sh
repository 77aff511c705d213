# Debian packages the project needs, and a helper that installs the missing
# ones. Sourced by the run and test commands.

# Building the program and the command-line tool, and its Debian package
# (ICU: the order of text in a table's language, by which interactive pages
# sort; cpack reads the libraries' package names through dpkg-dev; libpq:
# loading tables into a PostgreSQL server; libxlsxwriter: the spreadsheet
# export; nettle: the ciphers and hashes of encrypted Access databases).
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libexpat1-dev mdbtools-dev libsqlite3-dev
                nlohmann-json3-dev libsodium-dev libicu-dev dpkg-dev libpq-dev
                libxlsxwriter-dev nettle-dev)
# Running the tests: unit and widget tests, the X server smoke runs (the window closer speaks XCB;
# openbox frames the window, x11-utils finds the frame), the desktop entry,
# MIME and metainfo checks (xdg-mime, gio), and the package checks (lintian;
# hardening-check from devscripts), the completion check (bash-completion),
# the locale sources the locale tests build their locales from (locales), the
# PostgreSQL server the scripts and loads are checked against (postgresql),
# the readers the spreadsheets are checked with (python3-openpyxl, and
# LibreOffice Calc without its windows: 53 packages, about 14 s to install
# here), the writer of the encrypted Paradox tables the tests read
# (pxlib-dev).
TEST_PACKAGES=(googletest libgtest-dev xvfb xauth libxcb1-dev desktop-file-utils appstream
               lintian devscripts bash-completion xdg-utils shared-mime-info libglib2.0-bin openbox x11-utils
               chromium python3 locales postgresql
               python3-openpyxl libreoffice-calc-nogui pxlib-dev)
# The libFuzzer targets: clang with its sanitizer and fuzzer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-dev)
# Micro-benchmarks.
BENCH_PACKAGES=(libbenchmark-dev sqlite3)

install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
