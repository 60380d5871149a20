#!/usr/bin/env bash
# Installs on Debian what Pellwyn needs, and does nothing that is already done.
#
#   scripts/setup.sh        what building, running and the demo need: the
#                           32-bit MinGW-w64 cross compiler, Wine with its
#                           32-bit half, a virtual X display, screenshots, a
#                           Russian locale (Wine's ANSI code page 1251), and
#                           OpenLDAP's server and tools (the demo's directory
#                           on the loopback)
#   scripts/setup.sh --all  that and what the release and the tests need: the
#                           MSI tools (wixl, msitools), osslsigncode and
#                           openssl for signing, the native test tools, real
#                           input, clang's sanitizers and libFuzzer, the
#                           network namespace tools, and the real peers the
#                           system tests start inside their own network
#                           namespaces: Samba's AD domain controller and the
#                           WS-Discovery publishers wsdd and wsdd2
# No package's own service is started.
set -euo pipefail

packages=(cmake ninja-build g++-mingw-w64-i686 wine wine32:i386 wine64 xvfb imagemagick locales
          python3 slapd ldap-utils)
if [ "${1:-}" = "--all" ]; then
    packages+=(wixl msitools osslsigncode openssl
               g++ libgtest-dev libbenchmark-dev xdotool x11-xkb-utils xclip python3-pytest python3-pytest-xdist python3-pil
               libxml2-dev iproute2 clang libclang-rt-14-dev llvm util-linux
               samba samba-ad-dc samba-ad-provision winbind ldb-tools samba-dsdb-modules python3-samba
               wsdd wsdd2)
elif [ $# -gt 0 ]; then
    echo "usage: scripts/setup.sh [--all]" >&2
    exit 2
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    # A policy that forbids every service start while the packages go in
    # (slapd, samba, winbind, wsdd and wsdd2 would start theirs); the
    # machine's own policy, if any, comes back afterwards.
    policy=/usr/sbin/policy-rc.d
    kept=""
    if [ -e "$policy" ]; then
        kept=$(mktemp)
        $sudo cp -p "$policy" "$kept"
    fi
    restore_policy() {
        if [ -n "$kept" ]; then $sudo mv "$kept" "$policy"; else $sudo rm -f "$policy"; fi
    }
    trap restore_policy EXIT
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
    restore_policy
    trap - EXIT
    # Where systemd runs the machine, the new packages' services stay off after a reboot too.
    if [ -d /run/systemd/system ]; then
        units=$(for p in "${missing[@]}"; do dpkg -L "${p%:*}"; done 2>/dev/null |
                sed -n 's|^/lib/systemd/system/\([^/@]*\.service\)$|\1|p' | sort -u)
        [ -z "$units" ] || $sudo systemctl disable --quiet $units 2>/dev/null || true
    fi
fi

if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    echo "setup: generating the ru_RU.UTF-8 locale"
    $sudo sed -i 's/^# *ru_RU.UTF-8 UTF-8/ru_RU.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
fi
