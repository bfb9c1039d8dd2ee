# Third-party libraries, all from Debian's archive (tools/setup-deps.sh).

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(GTK3 IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(GLIB2 REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(PANGOCAIRO IMPORTED_TARGET pangocairo)

# Easylogging++ ships as a header and one source file; the source is compiled
# once, with the same defines everywhere it is included.
set(QM_EASYLOGGING_DEFINES ELPP_THREAD_SAFE ELPP_FEATURE_CRASH_LOG ELPP_NO_DEFAULT_LOG_FILE HAVE_EXECINFO)
find_file(EASYLOGGING_SOURCE easylogging++.cc PATHS /usr/include REQUIRED)
