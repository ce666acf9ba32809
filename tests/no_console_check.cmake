# Fails when the program BINARY holds a symbol of the console layer: orvelt-fmt shows no echo,
# no banner and no colours of the console, and links none of its code.
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -C ${BINARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm could not read ${BINARY}")
endif()
string(REGEX MATCHALL "[^\n]*(Console[A-Za-z]*|InitConsole|SetColour|SwitchToPlainOutput)\\(" found
       "${symbols}")
if(found)
  message(FATAL_ERROR "console code linked into ${BINARY}:\n${found}")
endif()
