# Fails when the program BINARY holds a symbol of the console layer: orvelt-fmt shows no echo,
# no banner and no colours of the console, and links none of its code. grep reads nm's listing:
# a CMake regular expression over the whole listing of a sanitizer build takes minutes.
find_program(NM nm REQUIRED)
find_program(GREP grep REQUIRED)
execute_process(COMMAND ${NM} -C ${BINARY}
                COMMAND ${GREP} -E "(Console[A-Za-z]*|InitConsole|SetColour|SwitchToPlainOutput)\\("
                OUTPUT_VARIABLE found RESULTS_VARIABLE results)
list(GET results 0 listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "nm could not read ${BINARY}")
endif()
if(found)
  message(FATAL_ERROR "console code linked into ${BINARY}:\n${found}")
endif()
