# SLEEPON's build settings as compile definitions (the cache variables are
# set in CMakeLists.txt):
#   Q7_SLEEPON_ID_BYTES / Q7_SLEEPON_DOSBOX_ID_BYTES   0x51,0x37,0x41,0x44
#   Q7_SLEEPON_SIGNATURE_DEF                           "Q7SLEEPON"
q7_id_bytes(Q7_SLEEPON_ID_BYTES "${Q7_SLEEPON_ADAPTER_ID}" "SLEEPON adapter identification")
q7_id_bytes(Q7_SLEEPON_DOSBOX_ID_BYTES "${Q7_SLEEPON_DOSBOX_ID}" "SLEEPDBX adapter identification")
string(LENGTH "${Q7_SLEEPON_SIGNATURE}" q7_sleepon_signature_len)
if(NOT q7_sleepon_signature_len EQUAL 9 OR Q7_SLEEPON_SIGNATURE MATCHES "[\"\\\\$]")
  message(FATAL_ERROR "SLEEPON signature '${Q7_SLEEPON_SIGNATURE}': nine characters, no quote, backslash or $")
endif()
set(Q7_SLEEPON_SIGNATURE_DEF "\"${Q7_SLEEPON_SIGNATURE}\"")
