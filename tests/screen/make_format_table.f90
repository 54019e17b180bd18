! Writes the table of expected edit-descriptor output used by record_format_test.cpp.
! The table is generated once and kept beside the test; the test itself never needs a Fortran
! compiler. To regenerate it:
!     gfortran -ffree-line-length-none -o make_format_table make_format_table.f90
!     ./make_format_table > format_table.txt
!
! Lines of the table:
!   F<w>.<d> <bits> [text]       a REAL(4) value, given by its bit pattern in hexadecimal
!   I<w> <value> [text]        also I<w>.<m>
!   A<w> [input] [text]
!   R<case>.<record> [text]      record <record> of a formatted write into CHARACTER(81) lines(20)
! The text between the outer brackets is exactly what the descriptor writes, blanks included.
program make_format_table
    implicit none
    integer, parameter :: nfixed = 75
    real(4) :: fixed(nfixed)
    real(4) :: zero, x
    integer :: k, n
    integer(8) :: seed
    integer, parameter :: nformats = 15
    ! The widths and decimals the dialogue and reports use, besides the sweep below.
    integer, parameter :: usedw(nformats) = [3, 4, 4, 5, 5, 5, 6, 6, 7, 7, 8, 8, 9, 10, 12]
    integer, parameter :: usedd(nformats) = [0, 0, 1, 0, 1, 2, 0, 1, 0, 1, 2, 3, 4, 2, 5]

    fixed(1:40) = [140.4, -0.4, 0.125, 99999.0, 0.375, 0.0, 2.5, 3.5, -2.5, 0.5, &
                   1.5, 0.05, 0.15, 0.25, 0.35, 0.45, 9.5, 9.995, 99.95, 999.5, &
                   1.0e-5, -1.0e-5, 1.0e10, -1.0e10, 3.4e38, 1.17549435e-38, 0.0, &
                   5.25, 37.0, 142.0, 0.0108, 120.0, -3.75, 4.6, 7.4, 1234.567, 65535.0, &
                   32767.5, -0.001, 0.999]
    fixed(41:60) = [-0.5, -1.5, -0.05, -9.5, -99.5, 10.0, 100.0, 1000.0, 9999.0, -9999.0, &
                    0.1, 0.2, 0.3, 0.7, 0.9, 1.05, 2.675, 80.55, 6.02e23, -123.456]
    fixed(61:70) = [0.0625, 0.1875, 0.3125, 0.4375, 0.5625, 0.6875, 0.8125, 0.9375, &
                    1.125, -1.375]
    zero = 0.0
    fixed(71) = -zero
    fixed(72) = zero / zero
    fixed(73) = transfer(int(z'7F800000'), zero)
    fixed(74) = transfer(int(z'FF800000'), zero)
    fixed(75) = transfer(int(z'FFC00000'), zero)  ! a NaN with its sign bit set
    fixed(27) = transfer(1, zero)  ! the smallest subnormal

    do k = 1, nfixed
        call floats(fixed(k))
    end do
    ! A sweep of made-up values over many magnitudes, from a small congruential generator so the
    ! table is the same on every run.
    seed = 20240601_8
    do n = 1, 60
        seed = mod(seed * 48271_8, 2147483647_8)
        x = real(seed, 4) / 2147483647.0
        seed = mod(seed * 48271_8, 2147483647_8)
        x = x * 10.0 ** (int(mod(seed, 9_8)) - 3)
        if (mod(n, 3) == 0) x = -x
        call floats(x)
    end do

    call integers()
    call characters()
    call records()

contains

    subroutine floats(v)
        real(4), intent(in) :: v
        integer :: w, d, f
        do w = 1, 9
            do d = 0, min(w - 1, 3)
                call onefloat(v, w, d)
            end do
        end do
        call onefloat(v, 0, 0)
        call onefloat(v, 0, 2)
        do f = 1, nformats
            if (usedw(f) >= 10 .or. usedd(f) > 3) call onefloat(v, usedw(f), usedd(f))
        end do
    end subroutine

    subroutine onefloat(v, fw, fd)
        real(4), intent(in) :: v
        integer, intent(in) :: fw, fd
        character(len=20) :: fmt
        character(len=100) :: s
        integer :: used
        write (fmt, '("(F",I0,".",I0,")")') fw, fd
        s = ' '
        write (s, fmt) v
        used = fw
        if (fw == 0) used = len_trim(s)
        write (*, '("F",I0,".",I0," ",Z8.8," [",A,"]")') fw, fd, transfer(v, 0), s(1:used)
    end subroutine

    subroutine integers()
        integer, parameter :: nint = 22
        integer :: values(nint)
        integer, parameter :: nmin = 7
        ! Iw.m: at least m digits, with leading zeros (the clock is written 06:05).
        integer, parameter :: minw(nmin) = [2, 3, 4, 2, 1, 0, 0]
        integer, parameter :: mind(nmin) = [2, 2, 3, 0, 0, 2, 0]
        integer :: i, iw, used, m
        character(len=20) :: fmt
        character(len=40) :: s
        values = [0, 1, -1, 9, 10, -9, -10, 99, 100, -99, 999, -999, 1000, 12345, -12345, &
                  32767, -32768, 65536, 99999, 100000, 2147483647, -2147483647 - 1]
        do i = 1, nint
            do iw = 0, 7
                write (fmt, '("(I",I0,")")') iw
                s = ' '
                write (s, fmt) values(i)
                used = iw
                if (iw == 0) used = len_trim(s)
                write (*, '("I",I0," ",I0," [",A,"]")') iw, values(i), s(1:used)
            end do
            s = ' '
            write (s, '(I11)') values(i)
            write (*, '("I11 ",I0," [",A,"]")') values(i), s(1:11)
            do m = 1, nmin
                write (fmt, '("(I",I0,".",I0,")")') minw(m), mind(m)
                s = ' '
                write (s, fmt) values(i)
                used = minw(m)
                if (minw(m) == 0) used = len_trim(s)
                write (*, '("I",I0,".",I0," ",I0," [",A,"]")') minw(m), mind(m), values(i), s(1:used)
            end do
        end do
    end subroutine

    subroutine characters()
        character(len=6), parameter :: texts(4) = ['      ', 'a     ', 'abc   ', 'abcdef']
        integer, parameter :: lengths(4) = [0, 1, 3, 6]
        integer :: i, aw
        character(len=20) :: fmt
        character(len=40) :: s
        do i = 1, 4
            do aw = 1, 8
                write (fmt, '("(A",I0,")")') aw
                s = ' '
                write (s, fmt) texts(i)(1:lengths(i))
                write (*, '("A",I0," [",A,"] [",A,"]")') aw, texts(i)(1:lengths(i)), s(1:aw)
            end do
        end do
    end subroutine

    ! Whole records: tabs, skips, record separators, and records a statement does not reach.
    subroutine records()
        character(len=81) :: lines(20)
        integer :: c, r
        do c = 1, 6
            lines = repeat('#', 81)
            select case (c)
            case (1)
                write (lines, '(1X,"Day",I3,2X,I2.2,":",I2.2)') 4, 6, 5
            case (2)
                write (lines, '(" Creatinine  =",F5.2,T30,"Haemoglobin    = ",F4.1," g/dl",T58,"PCV         =",F5.0,"  %")') &
                    1.0436, 14.85, 45.5
            case (3)
                write (lines, '(" B.P. ",I3,"/",I3," (mean=",F4.0,")",T30,"R.atrial press.= ",F3.0,"  mm Hg",T58,"Heart rate  =",F5.0)') &
                    121, 79, 93.4, 0.4, 71.6
            case (4)
                write (lines, '(" first"/" second"//" fourth")')
            case (5)
                write (lines, '("abcdefghij",T3,"XY",T1,"z",5X,"w",2X,"v")')
            case (6)
                write (lines, '(T75,"123456",T1,"start",A9)') 'tail'
            end select
            do r = 1, 5
                write (*, '("R",I0,".",I0," [",A,"]")') c, r, lines(r)
            end do
        end do
    end subroutine

end program make_format_table
