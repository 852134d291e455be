# cmake -DGENERATOR=SCRIPT -DGENERATED=FILE -DOUTPUT=TEMP -P check-texts.cmake
#
# Runs a text generator (a make_texts.py) into TEMP and fails when what it
# writes differs from the generated file checked in as FILE: the file was
# edited by hand, or the script was changed and not run.
execute_process(COMMAND ${PYTHON} -B ${GENERATOR} --output ${OUTPUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GENERATED} ${OUTPUT} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND ${DIFF} -u ${GENERATED} ${OUTPUT})
  endif()
  message(FATAL_ERROR "${GENERATED} differs from what ${GENERATOR} writes: edit the script and run it")
endif()
