# Link settings of the console host: GNU readline for the interactive command line.
find_library(EDFX_READLINE_LIB readline REQUIRED)
target_link_libraries(cadhost PRIVATE ${EDFX_READLINE_LIB} ${CMAKE_DL_LIBS})
