# fontconfig from the sources' suite, static (sourced by scripts/ship.sh): bullseye's 2.13 does
# not know the elements of newer systems' configuration ("unknown element reset-dirs" on Debian
# 12). It reads the system's /etc/fonts and keeps its cache where the system's does.

step_fontconfig() {
    build_library fontconfig fontconfig '
        $src/configure --prefix=$prefix --sysconfdir=/etc --localstatedir=/var --enable-static \
            --disable-shared --disable-docs --disable-nls
        make -j $jobs
        make install DESTDIR=$stage'
}
