# What .ci/run and .ci/gate both need, sourced by each from the project's top folder.

# One known generator, whatever the caller's environment asks for: some gates read
# compile_commands.json, or a tree built without presets, which other generators lay out
# otherwise.
export CMAKE_GENERATOR="Unix Makefiles"
unset CMAKE_GENERATOR_PLATFORM CMAKE_GENERATOR_TOOLSET CMAKE_GENERATOR_INSTANCE

# The Windows tests keep a wineserver running; whatever happens, it must not outlive the run
# (a trap on EXIT calls this).
stop_wine() {
    if [[ -d build/ci-mingw/wine ]]; then
        WINEPREFIX="$PWD/build/ci-mingw/wine" wineserver --kill 2>/dev/null || true
    fi
}
