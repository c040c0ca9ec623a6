# CGAL's straight skeleton, the peer of the hip-roof solver (in the benchmark only).
target_link_libraries(${BENCH_TARGET} PRIVATE gmp mpfr)
target_compile_options(${BENCH_TARGET} PRIVATE -Wno-deprecated-declarations)
