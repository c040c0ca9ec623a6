target_link_libraries(${TEST_TARGET} PRIVATE geos_c)
# CGAL's exact 2-D Booleans are the oracle of the shadows (never linked into the module).
target_link_libraries(${TEST_TARGET} PRIVATE gmp mpfr)
target_compile_options(${TEST_TARGET} PRIVATE -Wno-deprecated-declarations)
