# Every outside library the build uses, found once here as imported targets.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(EXIV2 REQUIRED IMPORTED_TARGET exiv2)
# The strict XML reader of XMP packets (and of the tests that hold our written files to the standard).
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
find_package(JPEG REQUIRED)
# Parallel loops (platform/parallel), the X server (platform/window), HTTP (platform/http).
find_package(TBB REQUIRED)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XI REQUIRED IMPORTED_TARGET xi)
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)
# Cursors from pictures: ARGB through RENDER, through Xcursor where its files are installed.
pkg_check_modules(XRENDER REQUIRED IMPORTED_TARGET xrender)
pkg_check_modules(XCURSOR IMPORTED_TARGET xcursor)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# Desktop event sounds by their freedesktop names (platform/window/sound).
pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
# The healing mesh's constrained Delaunay triangulation (header-only, over GMP and MPFR).
find_package(CGAL REQUIRED)
# Camera RAW and HEIF decoding, called where the photo readers call them.
pkg_check_modules(LIBRAW REQUIRED IMPORTED_TARGET libraw_r)
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET libheif)
# dlib backs our face library (nivra/) only; the program itself never links it.
pkg_check_modules(DLIB REQUIRED IMPORTED_TARGET dlib-1)
# dlib's pkg-config file names its BLAS and LAPACK as bare paths, which a link with
# --no-undefined does not take in; link them as libraries.
find_package(LAPACK REQUIRED)

if(MORVANE_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
