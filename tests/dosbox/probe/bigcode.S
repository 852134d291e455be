/* 64 KB of code for PCBIGCODE, the probe whose code segment cannot hold
 * it (tests/dosbox/cases/build.sh): the link must fail. */
    .code16
    .section .text.probe_big_code, "ax"
    .globl probe_big_code
probe_big_code:
    .fill   0x10000, 1, 0x90
