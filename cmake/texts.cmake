# The programs' code page 437 texts are generated (tools/texts/cp437.py) and
# checked in; one test per generator runs it into the build tree and
# compares.  Needs nothing but python3 and its standard library.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(Q7_TEXT_GENERATORS
  "install/make_texts.py install/texts.cpp"
  "hztune/app/make_texts.py hztune/app/texts.cpp"
  "sleepon/make_texts.py sleepon/texts.h")
foreach(pair IN LISTS Q7_TEXT_GENERATORS)
  separate_arguments(pair)
  list(GET pair 0 script)
  list(GET pair 1 generated)
  get_filename_component(program ${script} DIRECTORY)
  string(REPLACE "/" "_" program ${program})
  get_filename_component(name ${generated} NAME)
  add_test(NAME texts.${program}
    COMMAND ${CMAKE_COMMAND} -DPYTHON=${Python3_EXECUTABLE} -DGENERATOR=${CMAKE_SOURCE_DIR}/${script}
            -DGENERATED=${CMAKE_SOURCE_DIR}/${generated}
            -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/texts-check/${program}_${name}
            -P ${CMAKE_SOURCE_DIR}/cmake/check-texts.cmake)
endforeach()
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/texts-check)
