# IFC++ (Debian's libifcplusplus-dev) reads the exported files in a small checker of our own,
# built for the end-to-end tests only; without it they leave that reader out.
if(NOT TEST_E2E)
  return()
endif()
find_library(EDFX_IFCPP_LIB IfcPlusPlus PATHS /usr/lib/ifcplusplus)
if(EDFX_IFCPP_LIB AND EXISTS /usr/include/ifcpp/reader/ReaderSTEP.h AND NOT TARGET ifcpp_check)
  add_executable(ifcpp_check ${PROJECT_SOURCE_DIR}/tests/tools/ifcpp/ifcpp_check.cc)
  target_include_directories(ifcpp_check PRIVATE /usr/include/ifcpp)
  target_link_libraries(ifcpp_check PRIVATE ${EDFX_IFCPP_LIB})
  get_filename_component(_ifcpp_dir ${EDFX_IFCPP_LIB} DIRECTORY)
  set_target_properties(ifcpp_check PROPERTIES CXX_STANDARD 17 BUILD_RPATH ${_ifcpp_dir})
  # The reader's own headers are not ours to mend.
  target_compile_options(ifcpp_check PRIVATE -w)
endif()
if(TARGET ifcpp_check)
  add_dependencies(${TEST_TARGET} ifcpp_check)
  target_compile_definitions(${TEST_TARGET} PRIVATE EDFX_IFCPP_CHECK="$<TARGET_FILE:ifcpp_check>")
endif()
