# CGAL's Delaunay triangulations are the oracle of the terrain's (never linked into the module).
target_link_libraries(${TEST_TARGET} PRIVATE gmp mpfr)
target_compile_options(${TEST_TARGET} PRIVATE -Wno-deprecated-declarations)
