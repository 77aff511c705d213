/* dbf_limit: the limit the page generator is measured against. One thread
 * maps a dBASE III table (fields C, N, D, L) and writes the page's lines with
 * hand-rolled number and date formatting: no escaping, no code-page
 * conversion (the table's windows-1251 bytes are the page's bytes), dates as
 * m/d/yy, numbers without trailing fraction zeros, deleted records skipped.
 * A memo field (M) of a table with its .dbt beside it gives (MEMO) when the
 * first byte of the memo's 512-byte block is not its end mark, else (Memo):
 * the bytes the page needs of a dBASE III memo file, read as the page reads
 * them, through a window of the file copied in with pread.
 *
 *   dbf_limit TABLE.dbf PAGE.html */
#include <fcntl.h>
#include <stdint.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "page_out.h"

#define MAX_FIELDS 128

struct field {
    char name[12];
    char type;
    size_t offset, length;
};

/* The memo file, read through a window that moves forward with the walk, and
 * a page for the memos behind it (one empty memo many records share). */
#define MEMO_WINDOW (64 * 1024)
static int memo_fd = -1;
static uint8_t memo_window[MEMO_WINDOW], memo_behind[4096];
static uint64_t memo_at = UINT64_MAX, memo_behind_at = UINT64_MAX;

static const uint8_t *memo_head(uint64_t offset)
{
    if (memo_at != UINT64_MAX && offset >= memo_at && offset - memo_at < MEMO_WINDOW) return memo_window + (offset - memo_at);
    uint8_t *to = memo_window;
    uint64_t *at = &memo_at;
    size_t size = MEMO_WINDOW;
    if (memo_at != UINT64_MAX && offset < memo_at) {
        to = memo_behind;
        at = &memo_behind_at;
        size = sizeof memo_behind;
        if (offset / 4096 * 4096 == memo_behind_at) return memo_behind + (offset - memo_behind_at);
    }
    *at = offset / 4096 * 4096;
    ssize_t got = pread(memo_fd, to, size, (off_t)*at);
    if (got < 0) got = 0;
    memset(to + got, 0, size - (size_t)got);
    return to + (offset - *at);
}

static int memo_has_content(const uint8_t *f, size_t n)
{
    uint64_t block = 0;
    size_t i = 0;
    while (i < n && f[i] == ' ') ++i;
    while (i < n && f[i] >= '0' && f[i] <= '9') block = block * 10 + (uint64_t)(f[i++] - '0');
    if (block == 0) return 0;
    if (memo_fd < 0) return 1;
    const uint8_t head = *memo_head(block * 512);
    return head != 0x1A && head != 0;
}

static void put_cell(struct page_out *out, const char *text, size_t n)
{
    if (n == 0) {
        page_put(out, "<td>_</td>\r\n", 12);
        return;
    }
    char *p = page_room(out, n + 11);
    memcpy(p, "<td>", 4);
    memcpy(p + 4, text, n);
    memcpy(p + 4 + n, "</td>\r\n", 7);
    out->used += n + 11;
}

/* Writes `v` in decimal at `p`; returns the number of digits. */
static size_t put_uint(char *p, uint64_t v)
{
    char digits[24];
    size_t n = 0;
    do digits[n++] = (char)('0' + v % 10); while (v /= 10);
    for (size_t i = 0; i < n; ++i) p[i] = digits[n - 1 - i];
    return n;
}

static size_t format_numeric(const uint8_t *f, size_t len, char *text)
{
    size_t i = 0, n = 0;
    while (i < len && f[i] == ' ') ++i;
    if (i == len) return 0;
    int negative = f[i] == '-';
    if (negative) ++i;
    uint64_t whole = 0;
    while (i < len && f[i] >= '0' && f[i] <= '9') whole = whole * 10 + (uint64_t)(f[i++] - '0');
    char fraction[24];
    size_t fraction_len = 0;
    if (i < len && f[i] == '.')
        for (++i; i < len && f[i] >= '0' && f[i] <= '9' && fraction_len < sizeof fraction; ++i)
            fraction[fraction_len++] = (char)f[i];
    while (fraction_len > 0 && fraction[fraction_len - 1] == '0') --fraction_len;
    if (negative && (whole != 0 || fraction_len != 0)) text[n++] = '-';
    n += put_uint(text + n, whole);
    if (fraction_len) {
        text[n++] = '.';
        memcpy(text + n, fraction, fraction_len);
        n += fraction_len;
    }
    return n;
}

static size_t format_date(const uint8_t *f, char *text)
{
    for (int i = 0; i < 8; ++i)
        if (f[i] < '0' || f[i] > '9') return 0;
    size_t n = put_uint(text, (uint64_t)((f[4] - '0') * 10 + (f[5] - '0')));
    text[n++] = '/';
    n += put_uint(text + n, (uint64_t)((f[6] - '0') * 10 + (f[7] - '0')));
    text[n++] = '/';
    text[n++] = (char)f[2];
    text[n++] = (char)f[3];
    return n;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: dbf_limit TABLE.dbf PAGE.html\n");
        return 64;
    }
    int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size < 32) {
        perror(argv[1]);
        return 1;
    }
    const uint8_t *t = mmap(NULL, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (t == MAP_FAILED) {
        perror("mmap");
        return 1;
    }
    madvise((void *)t, (size_t)st.st_size, MADV_SEQUENTIAL);
    const size_t size = (size_t)st.st_size;
    const size_t records = (size_t)t[4] | (size_t)t[5] << 8 | (size_t)t[6] << 16 | (size_t)t[7] << 24;
    const size_t header_length = (size_t)t[8] | (size_t)t[9] << 8;
    const size_t record_length = (size_t)t[10] | (size_t)t[11] << 8;

    struct field fields[MAX_FIELDS];
    size_t count = 0, offset = 1;
    for (size_t d = 32; d + 32 <= header_length && t[d] != 0x0D && count < MAX_FIELDS; d += 32, ++count) {
        memcpy(fields[count].name, t + d, 11);
        fields[count].name[11] = 0;
        fields[count].type = (char)t[d + 11];
        fields[count].offset = offset;
        fields[count].length = t[d + 16];
        offset += fields[count].length;
    }

    for (size_t i = 0; i < count; ++i)
        if (fields[i].type == 'M' && memo_fd < 0) {
            char memo_path[4096];
            const size_t length = strlen(argv[1]);
            if (length >= 4 && length < sizeof memo_path) {
                memcpy(memo_path, argv[1], length - 4);
                memcpy(memo_path + length - 4, ".dbt", 5);
                memo_fd = open(memo_path, O_RDONLY);
            }
        }

    struct page_out out;
    page_open(&out, argv[2]);
    page_head(&out, argv[1]);
    page_puts(&out, "<tr>\r\n");
    for (size_t i = 0; i < count; ++i) {
        page_puts(&out, "<th>");
        page_puts(&out, fields[i].name);
        page_puts(&out, "</th>\r\n");
    }
    page_puts(&out, "</tr>\r\n");

    char text[64];
    for (size_t r = 0; r < records && header_length + (r + 1) * record_length <= size; ++r) {
        const uint8_t *rec = t + header_length + r * record_length;
        if (rec[0] == '*') continue;
        page_put(&out, "<tr>\r\n", 6);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t *f = rec + fields[i].offset;
            size_t n = fields[i].length;
            switch (fields[i].type) {
            case 'C':
                while (n > 0 && f[n - 1] == ' ') --n;
                put_cell(&out, (const char *)f, n);
                break;
            case 'N':
            case 'F':
                put_cell(&out, text, format_numeric(f, n, text));
                break;
            case 'D':
                put_cell(&out, text, format_date(f, text));
                break;
            case 'L':
                if (*f == 'T' || *f == 't' || *f == 'Y' || *f == 'y')
                    put_cell(&out, "True", 4);
                else if (*f == 'F' || *f == 'f' || *f == 'N' || *f == 'n')
                    put_cell(&out, "False", 5);
                else
                    put_cell(&out, "", 0);
                break;
            case 'M':
                put_cell(&out, memo_has_content(f, n) ? "(MEMO)" : "(Memo)", 6);
                break;
            default:
                put_cell(&out, "", 0);
            }
        }
        page_put(&out, "</tr>\r\n", 7);
    }
    page_tail(&out);
    page_close(&out);
    munmap((void *)t, size);
    close(fd);
    return 0;
}
