# The program must start without the browser engine's libraries: they are loaded by the reader's
# plugin when a book is first opened. A link to them slips in easily (one include in the
# application library) and costs every start-up; this fails when one does.
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd failed on ${PROGRAM}")
endif()
if(libraries MATCHES "libQt6WebEngine[A-Za-z]*\\.so")
  message(FATAL_ERROR "${PROGRAM} links the web engine at start-up:\n${libraries}")
endif()
if(NOT libraries MATCHES "libQt6Quick\\.so")
  message(FATAL_ERROR "unexpected ldd output for ${PROGRAM}:\n${libraries}")
endif()
