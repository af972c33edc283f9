# Sourced by the web build's scripts: how emscripten is run here.
# Debian's emcc needs Debian's JavaScript modules (acorn and friends), which a
# node that is not Debian's own does not see.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# emcc is a Python program started once per compile or link (hundreds of
# times by a library's configure checks): the system's Python starts fastest,
# and the toolchain's set-up check needs to run only once, not every time.
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}
export EMCC_SKIP_SANITY_CHECK=${EMCC_SKIP_SANITY_CHECK:-1}
