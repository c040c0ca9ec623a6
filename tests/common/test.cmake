target_link_libraries(${TEST_TARGET} PRIVATE geos_c)
target_sources(${TEST_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/platform/cadhost/svg_plot.cpp)
