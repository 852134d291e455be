# q7_id_bytes(OUT HEX WHAT): a four-byte adapter identification given as
# eight hex digits, the bytes in memory order, as the C initialiser list
# "0x51,0x37,0x41,0x44" in OUT; WHAT names the setting in the error for
# anything else.
function(q7_id_bytes out hex what)
  if(NOT hex MATCHES "^[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
    message(FATAL_ERROR "${what} '${hex}': 8 hex digits expected")
  endif()
  string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE ",$" "" bytes "${bytes}")
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()
