/* Every function of the hooked test game in a slot of its own, so that the
   mods' side files can name fixed addresses. */
SECTIONS {
  . = 0x80080000;
  .text : {
    *(.text.game_leaf)
    . = 0x40;
    *(.text.game_tail)
    . = 0x80;
    *(.text.game_branchy)
    . = 0xC0;
    *(.text.game_through)
    . = 0x100;
    *(.text.game_caller)
    . = 0x140;
  }
  /DISCARD/ : { *(.reginfo) *(.MIPS.abiflags) *(.pdr) *(.comment) *(.gnu.attributes) *(.mdebug*) *(.data*) *(.bss*) }
}
