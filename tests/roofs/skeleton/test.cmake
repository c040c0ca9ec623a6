# CGAL's straight skeleton is the oracle of the hip-roof solver (never linked into the module).
target_link_libraries(${TEST_TARGET} PRIVATE gmp mpfr)
target_compile_options(${TEST_TARGET} PRIVATE -Wno-deprecated-declarations)
