# CMake from the sources' suite (sourced by scripts/ship.sh): the root's is older than the
# project needs.

step_cmake() {
    build_library cmake cmake '
        $src/bootstrap --parallel=$jobs --prefix=$prefix -- -DCMAKE_USE_OPENSSL=OFF \
            -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
        make -j $jobs
        make install DESTDIR=$stage'
}
