; SPDX-FileCopyrightText: 2026 Lorvane developers
; SPDX-License-Identifier: MIT
;
; A 16-bit Windows program for the Wine test, laid out by hand: nasm -f bin -o Artlist.exe
; ShowStateProbe16.asm. It writes what it was started with (the show state that InitTask hands
; over, its current directory, its own file name and its command tail) into REPORT16.TXT beside
; itself, and ends. The report appears in one rename, so a reader never sees half of it. Its
; lines are those of ShowStateProbe.c without wShowWindow, which 16-bit Windows does not have.
;
; It calls KERNEL by ordinal only (InitTask, GetModuleFileName) and DOS through INT 21h, as
; programs of Windows 3.1 did, so that it needs nothing but the 16-bit loader.

        bits 16
        cpu 286

SHIFT   equ 4                           ; segments lie on 16-byte boundaries (the sector size)

; --- the MZ header: what DOS runs, and where the NE header lies ------------------------------------
mz:
        db 'MZ'
        dw stub_end - mz                ; bytes in the last 512-byte page of the DOS image
        dw 1                            ; pages of the DOS image
        dw 0                            ; relocations
        dw (stub - mz) / 16             ; header size in paragraphs
        dw 0x10, 0xffff                 ; the least and most memory the stub wants, in paragraphs
        dw 0, 0x100                     ; SS:SP
        dw 0                            ; checksum
        dw 0, 0                         ; CS:IP: the stub's first byte
        dw 0x40                         ; where the (empty) relocation table would lie
        dw 0                            ; overlay number
        times 0x3c - ($ - mz) db 0
        dd ne - mz                      ; the new-style header

; --- the DOS stub: under DOS the program only ends, with code 1 --------------------------------
stub:
        mov ax, 0x4c01
        int 0x21
        align 16, db 0
stub_end:

; --- the NE header (offsets of its tables from its own start) --------------------------------
ne:
        db 'NE'
        db 5, 1                         ; linker version
        dw entries - ne, entries_end - entries
        dd 0                            ; file checksum
        dw 0x0302                       ; a Windows program (uses the window API), data per instance
        dw 2                            ; the automatic data segment
        dw 0x400, 0x1000                ; local heap and stack sizes, behind the data
        dw start - code, 1              ; CS:IP, by segment number
        dw 0, 2                         ; SS:SP: the stack at the data segment's end
        dw 2                            ; segments
        dw 1                            ; module references
        dw nonresident_end - nonresident
        dw segments - ne
        dw resident - ne                ; resources: none, their table empty
        dw resident - ne
        dw references - ne
        dw imported - ne
        dd nonresident - mz             ; from the file's start, unlike the others
        dw 0                            ; movable entry points
        dw SHIFT
        dw 0                            ; resource segments
        db 2                            ; target system: Windows
        db 0                            ; other flags
        dw 0, 0                         ; fast-load area
        dw 0                            ; code swap area
        dw 0x030a                       ; Windows 3.10

; --- the segment table: sector, length in the file, flags, size in memory ---------------------
segments:
        dw (code - mz) >> SHIFT, code_end - code, 0x0150, code_end - code    ; moveable, preloaded code with relocations
        dw (data - mz) >> SHIFT, data_end - data, 0x0051, data_end - data + BUFFERS ; moveable, preloaded data

; --- the resident names: the module's name, ordinal 0 --------------------------------------------
resident:
        db 7, 'PROBE16'
        dw 0
        db 0

; --- the module references: offsets into the imported names --------------------------------------
references:
        dw kernel - imported

; --- the imported names: an empty name first, as linkers lay it out ---------------------------------
imported:
        db 0
kernel: db 6, 'KERNEL'

; --- the entry table: no exported entry points -------------------------------------------------------
entries:
        db 0, 0
entries_end:

; --- the non-resident names: the module's description ----------------------------------------------
nonresident:
        db 15, 'Show state test'
        dw 0
        db 0
nonresident_end:

; --- the code segment ----------------------------------------------------------------------------------
        align 1 << SHIFT, db 0
code:
start:
        db 0x9a                         ; call far KERNEL.91 InitTask, fixed up by the loader
init_task:
        dw 0xffff, 0                    ; the end of the fix-up chain
        test ax, ax
        jz fail
        mov [instance - data], di       ; DS is the automatic data segment
        mov [show - data], dx           ; nCmdShow
        mov [tail - data], bx           ; ES:BX the command tail
        mov [tail - data + 2], es
        push ds
        pop es
        cld
        mov di, report - data

        mov si, show_name - data
        call copy
        mov ax, [show - data]
        call decimal
        call line_end

        mov ah, 0x19                    ; the current drive
        int 0x21
        add al, 'A'
        mov ah, ':'
        stosw
        mov al, '\'
        stosb
        mov si, di
        mov ah, 0x47                    ; the current directory of that drive, at DS:SI
        xor dl, dl
        int 0x21
        jc fail
        xor al, al
        mov cx, 0xffff
        repne scasb
        dec di
        call line_end

        mov [module - data], di
        push word [instance - data]
        push ds
        push di
        push 260
        db 0x9a                         ; call far KERNEL.49 GetModuleFileName
module_name:
        dw 0xffff, 0
        test ax, ax
        jz fail
        push ds                         ; a callee keeps DS, SI, DI and BP, not ES
        pop es
        mov di, [module - data]
        add di, ax
        mov [module_end - data], di
        call line_end

        mov si, arguments_name - data
        call copy
        push ds
        lds si, [tail - data]
        mov cx, 127
.tail:  lodsb
        cmp al, 0x0d
        je .tail_end
        test al, al
        jz .tail_end
        stosb
        loop .tail
.tail_end:
        pop ds
        call line_end
        mov [report_end - data], di

        mov di, partial - data
        mov si, partial_name - data
        call beside_module
        mov di, final - data
        mov si, final_name - data
        call beside_module

        mov ah, 0x3c                    ; create the partial report
        xor cx, cx
        mov dx, partial - data
        int 0x21
        jc fail
        mov bx, ax
        mov ah, 0x40                    ; write it
        mov cx, [report_end - data]
        sub cx, report - data
        mov dx, report - data
        int 0x21
        jc fail
        mov ah, 0x3e                    ; close it
        int 0x21
        mov ah, 0x56                    ; and rename it to the final name
        mov dx, partial - data
        mov di, final - data
        int 0x21
        jc fail
        mov ax, 0x4c00
        int 0x21
fail:
        mov ax, 0x4c01
        int 0x21

; Copies the zero-ended string at DS:SI to ES:DI, without its zero.
copy:
        lodsb
        test al, al
        jz .done
        stosb
        jmp copy
.done:  ret

; Writes AX in decimal at ES:DI.
decimal:
        mov bx, 10
        xor cx, cx
.digit: xor dx, dx
        div bx
        push dx
        inc cx
        test ax, ax
        jnz .digit
.put:   pop ax
        add al, '0'
        stosb
        loop .put
        ret

line_end:
        mov ax, 0x0a0d
        stosw
        ret

; Writes at ES:DI the module's directory, with its backslash, then the zero-ended name at DS:SI
; and its zero.
beside_module:
        push si
        mov si, [module - data]
        mov bx, si                      ; one past the last backslash
.scan:  cmp si, [module_end - data]
        je .copy
        lodsb
        cmp al, '\'
        jne .scan
        mov bx, si
        jmp .scan
.copy:  mov cx, bx
        mov si, [module - data]
        sub cx, si
        rep movsb
        pop si
        call copy
        xor al, al
        stosb
        ret
code_end:

; --- the code segment's relocations: the far calls into KERNEL, by ordinal ---------------------------
        dw 2
        db 3, 1                         ; a segment:offset pointer, an imported ordinal
        dw init_task - code, 1, 91      ; at, module reference, ordinal
        db 3, 1
        dw module_name - code, 1, 49

; --- the automatic data segment ------------------------------------------------------------------------
        align 1 << SHIFT, db 0
data:
        times 16 db 0                   ; Windows keeps its task data here (heap, atoms, stack bounds)
instance:       dw 0
show:           dw 0
tail:           dd 0
module:         dw 0
module_end:     dw 0
report_end:     dw 0
show_name:      db 'nCmdShow=', 0
arguments_name: db 'arguments=', 0
partial_name:   db 'REPORT16.TMP', 0
final_name:     db 'REPORT16.TXT', 0
        align 2, db 0
data_end:

; The buffers behind the data in memory, which the file does not hold.
report  equ data_end
partial equ report + 0x400
final   equ partial + 0x200
BUFFERS equ 0x800
