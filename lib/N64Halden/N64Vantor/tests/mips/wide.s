# 64-bit leaf functions, one per 64-byte slot, for qemu-mipsn32 and the
# translator alike. Each takes a0 and a1 (64-bit) and a2 (a 32-byte buffer,
# 8 bytes in) and leaves its results in v0, v1 and the buffer.
    .set noreorder
    .set nomacro
    .set noat
    .text
    .globl wide_slots
    .globl wide_slot_count
wide_slots:
    .org 0
# daddu
    daddu $v0, $a0, $a1
    move $v1, $zero
    jr $ra
    nop
    .org 64
# dsubu
    dsubu $v0, $a0, $a1
    dsubu $v1, $a1, $a0
    jr $ra
    nop
    .org 128
# daddiu
    daddiu $v0, $a0, -5
    daddiu $v1, $a0, 0x7FFF
    jr $ra
    nop
    .org 192
# dsll
    dsll $v0, $a0, 7
    dsll $v1, $a0, 0
    jr $ra
    nop
    .org 256
# dsll32
    dsll32 $v0, $a0, 0
    dsll32 $v1, $a0, 31
    jr $ra
    nop
    .org 320
# dsrl
    dsrl $v0, $a0, 3
    dsrl32 $v1, $a0, 4
    jr $ra
    nop
    .org 384
# dsra
    dsra $v0, $a0, 5
    dsra32 $v1, $a0, 0
    jr $ra
    nop
    .org 448
# dsllv
    dsllv $v0, $a0, $a1
    dsrlv $v1, $a0, $a1
    jr $ra
    nop
    .org 512
# dsrav
    dsrav $v0, $a0, $a1
    sll $t1, $a0, 0
    srav $v1, $t1, $a1
    jr $ra
    nop
    .org 576
# dmult
    dmult $a0, $a1
    mflo $v0
    mfhi $v1
    jr $ra
    nop
    .org 640
# dmultu
    dmultu $a0, $a1
    mflo $v0
    mfhi $v1
    jr $ra
    nop
    .org 704
# ddiv
    move $v0, $zero
    beq $a1, $zero, 1f
    move $v1, $zero
    ddiv $zero, $a0, $a1
    mflo $v0
    mfhi $v1
1:
    jr $ra
    nop
    .org 768
# ddivu
    move $v0, $zero
    beq $a1, $zero, 1f
    move $v1, $zero
    ddivu $zero, $a0, $a1
    mflo $v0
    mfhi $v1
1:
    jr $ra
    nop
    .org 832
# compare
    slt $v0, $a0, $a1
    sltu $v1, $a0, $a1
    jr $ra
    nop
    .org 896
# logic
    nor $v0, $a0, $a1
    xor $v1, $a0, $a1
    jr $ra
    nop
    .org 960
# word ops
    sll $t1, $a0, 0
    sll $t2, $a1, 0
    addu $v0, $t1, $t2
    sll $v1, $a0, 0
    jr $ra
    nop
    .org 1024
# sd ld
    sd $a0, 0($a2)
    sd $a1, 8($a2)
    ld $v0, 8($a2)
    lwu $v1, 4($a2)
    jr $ra
    nop
    .org 1088
# sdl
    andi $t0, $a1, 7
    daddu $t0, $a2, $t0
    sdl $a0, 0($t0)
    move $v0, $zero
    move $v1, $zero
    jr $ra
    nop
    .org 1152
# sdr
    andi $t0, $a1, 7
    daddu $t0, $a2, $t0
    sdr $a0, 0($t0)
    move $v0, $zero
    move $v1, $zero
    jr $ra
    nop
    .org 1216
# ldl
    andi $t0, $a1, 7
    daddu $t0, $a2, $t0
    move $v0, $a0
    ldl $v0, 0($t0)
    move $v1, $zero
    jr $ra
    nop
    .org 1280
# ldr
    andi $t0, $a1, 7
    daddu $t0, $a2, $t0
    move $v0, $a0
    ldr $v0, 0($t0)
    move $v1, $zero
    jr $ra
    nop
    .org 1344
# unaligned d
    andi $t0, $a1, 7
    daddu $t0, $a2, $t0
    sdl $a0, 0($t0)
    sdr $a0, 7($t0)
    ldl $v0, 1($t0)
    ldr $v0, 8($t0)
    move $v1, $zero
    jr $ra
    nop
    .org 1408
# swl
    andi $t0, $a1, 3
    daddu $t0, $a2, $t0
    swl $a0, 0($t0)
    move $v0, $zero
    move $v1, $zero
    jr $ra
    nop
    .org 1472
# swr
    andi $t0, $a1, 3
    daddu $t0, $a2, $t0
    swr $a0, 0($t0)
    move $v0, $zero
    move $v1, $zero
    jr $ra
    nop
    .org 1536
# lwl
    andi $t0, $a1, 3
    daddu $t0, $a2, $t0
    sll $v0, $a0, 0
    lwl $v0, 0($t0)
    move $v1, $zero
    jr $ra
    nop
    .org 1600
# lwr
    andi $t0, $a1, 3
    daddu $t0, $a2, $t0
    sll $v0, $a0, 0
    lwr $v0, 0($t0)
    move $v1, $zero
    jr $ra
    nop
    .org 1664
# bytes
    andi $t0, $a1, 7
    daddu $t0, $a2, $t0
    sb $a0, 0($t0)
    lb $v0, 1($t0)
    sh $a0, 4($a2)
    lhu $v1, 4($a2)
    jr $ra
    nop
    .org 1728
# dmtc1
    dmtc1 $a0, $f2
    dmfc1 $v0, $f2
    mtc1 $a1, $f4
    mfc1 $v1, $f4
    jr $ra
    nop
    .org 1792
    .data
wide_slot_count:
    .word 28
