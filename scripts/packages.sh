# Installs the Debian packages named as arguments that are not installed yet.
# Sourced by the set-up scripts.

kelvane_install_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

KELVANE_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config ccache patch juce-modules-source libfreetype-dev libsndfile1-dev libsoxr-dev)
KELVANE_TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb xauth x11-utils libxtst-dev lv2-dev sordi lilv-utils time
                       ardour jalv jackd2)

# The fonts come from the npm registry; any working npm will do.
kelvane_install_build_packages() {
    kelvane_install_packages "${KELVANE_BUILD_PACKAGES[@]}" "$@"
    command -v npm >/dev/null 2>&1 || kelvane_install_packages npm
}
