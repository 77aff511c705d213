/* px_page: what a user might write over Debian's pxlib to publish a Paradox
 * table as the same page: records by number through PX_get_record, values
 * through pxlib's decoders, text escaped (& < > "), left in the table's
 * windows-1251. Renderings follow the page's defaults: dates m/d/yy, times
 * h:mm:ss am/pm, numbers in the 15-digit general form, money rounded to whole
 * units with thousands separators and parentheses for negatives.
 *
 *   px_page TABLE.db PAGE.html */
#include <math.h>
#include <paradox.h>
#include <stdint.h>

#include "page_out.h"

static void put_cell(struct page_out *out, const char *text, size_t n)
{
    if (n == 0) {
        page_put(out, "<td>_</td>\r\n", 12);
        return;
    }
    page_put(out, "<td>", 4);
    page_put(out, text, n);
    page_put(out, "</td>\r\n", 7);
}

static void put_escaped_cell(struct page_out *out, const char *text)
{
    if (!text || !*text) {
        put_cell(out, "", 0);
        return;
    }
    page_put(out, "<td>", 4);
    for (const char *p = text; *p; ++p) {
        switch (*p) {
        case '&': page_puts(out, "&amp;"); break;
        case '<': page_puts(out, "&lt;"); break;
        case '>': page_puts(out, "&gt;"); break;
        case '"': page_puts(out, "&quot;"); break;
        default: page_put(out, p, 1);
        }
    }
    page_put(out, "</td>\r\n", 7);
}

/* pxlib reports an all-zero long or short as a value, so blanks are told
 * apart here. */
static int is_blank(const char *p, int len)
{
    for (int i = 0; i < len; ++i)
        if (p[i]) return 0;
    return 1;
}

/* %.15g switches forms where the page does; only the exponent is spelt
 * differently there (E, no plus sign, no leading zeros). */
static int format_general(char *text, double v)
{
    char buf[40];
    snprintf(buf, sizeof buf, "%.15g", v);
    char *e = strchr(buf, 'e');
    if (!e) return snprintf(text, 40, "%s", buf);
    *e = 0;
    return snprintf(text, 40, "%sE%d", buf, atoi(e + 1));
}

static int format_date(char *text, long days)
{
    int y, m, d;
    PX_SdnToGregorian(days + 1721425, &y, &m, &d);
    return sprintf(text, "%d/%d/%02d", m, d, y % 100);
}

static int format_time(char *text, long ms)
{
    long s = ms / 1000, h = s / 3600;
    return sprintf(text, "%ld:%02ld:%02ld %s", h % 12 == 0 ? 12 : h % 12, s / 60 % 60, s % 60,
                   h < 12 ? "am" : "pm");
}

static int format_money(char *text, double v)
{
    if (fabs(v) >= 1e15) return format_general(text, v);
    long long units = llround(fabs(v));
    char digits[32];
    int n = sprintf(digits, "%lld", units), len = 0;
    if (v < 0 && units != 0) text[len++] = '(';
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) text[len++] = ',';
        text[len++] = digits[i];
    }
    if (v < 0 && units != 0) text[len++] = ')';
    text[len] = 0;
    return len;
}

/* pxlib gives the BCD value as text with all its decimals. */
static int format_bcd(char *text, const char *value)
{
    int n = snprintf(text, 64, "%s", value);
    if (strchr(text, '.')) {
        while (n > 0 && text[n - 1] == '0') text[--n] = 0;
        if (n > 0 && text[n - 1] == '.') text[--n] = 0;
    }
    if (strcmp(text, "-0") == 0 || n == 0) n = sprintf(text, "0");
    return n;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: px_page TABLE.db PAGE.html\n");
        return 64;
    }
    PX_boot();
    pxdoc_t *px = PX_new();
    if (!px || PX_open_file(px, argv[1]) < 0) {
        fprintf(stderr, "px_page: cannot open %s\n", argv[1]);
        return 1;
    }
    const int fields = PX_get_num_fields(px), records = PX_get_num_records(px);
    pxfield_t *field = PX_get_fields(px);
    char *data = malloc((size_t)PX_get_recordsize(px));

    struct page_out out;
    page_open(&out, argv[2]);
    page_head(&out, argv[1]);
    page_puts(&out, "<tr>\r\n");
    for (int i = 0; i < fields; ++i) {
        page_puts(&out, "<th>");
        page_puts(&out, field[i].px_fname);
        page_puts(&out, "</th>\r\n");
    }
    page_puts(&out, "</tr>\r\n");

    char text[64];
    for (int r = 0; r < records; ++r) {
        if (!PX_get_record(px, r, data)) {
            fprintf(stderr, "px_page: cannot read record %d\n", r);
            return 1;
        }
        page_put(&out, "<tr>\r\n", 6);
        char *p = data;
        for (int i = 0; i < fields; p += field[i].px_flen, ++i) {
            const int len = field[i].px_flen;
            long l;
            short s;
            double d;
            char c, *str;
            int n = 0;
            if (field[i].px_ftype != pxfBCD && is_blank(p, len)) {
                put_cell(&out, "", 0);
                continue;
            }
            switch (field[i].px_ftype) {
            case pxfAlpha:
                str = NULL;
                PX_get_data_alpha(px, p, len, &str);
                put_escaped_cell(&out, str);
                if (str) px->free(px, str);
                continue;
            case pxfShort:
                if (PX_get_data_short(px, p, len, &s) > 0) n = sprintf(text, "%d", s);
                break;
            case pxfLong:
            case pxfAutoInc:
                if (PX_get_data_long(px, p, len, &l) > 0) n = sprintf(text, "%ld", l);
                break;
            case pxfNumber:
                if (PX_get_data_double(px, p, len, &d) > 0) n = format_general(text, d);
                break;
            case pxfCurrency:
                if (PX_get_data_double(px, p, len, &d) > 0) n = format_money(text, d);
                break;
            case pxfDate:
                if (PX_get_data_long(px, p, len, &l) > 0) n = format_date(text, l);
                break;
            case pxfTime:
                if (PX_get_data_long(px, p, len, &l) > 0) n = format_time(text, l);
                break;
            case pxfTimestamp:
                if (PX_get_data_double(px, p, len, &d) > 0) {
                    const double days = floor(d / 86400000.0);
                    const long ms = (long)(d - days * 86400000.0);
                    n = format_date(text, (long)days);
                    if (ms >= 1000) {
                        text[n++] = ' ';
                        n += format_time(text + n, ms);
                    }
                }
                break;
            case pxfLogical:
                if (PX_get_data_byte(px, p, len, &c) > 0) n = sprintf(text, "%s", c ? "True" : "False");
                break;
            case pxfBCD:
                str = NULL;
                if (PX_get_data_bcd(px, (unsigned char *)p, field[i].px_fdc, &str) > 0 && str)
                    n = format_bcd(text, str);
                if (str) px->free(px, str);
                break;
            default:
                break;
            }
            put_cell(&out, text, (size_t)n);
        }
        page_put(&out, "</tr>\r\n", 7);
    }
    page_tail(&out);
    page_close(&out);
    free(data);
    PX_close(px);
    PX_delete(px);
    PX_shutdown();
    return 0;
}
