/* The fixed lines of the page and a buffered line writer, shared by the C
 * reference programs of the benchmarks. Every line ends in CR LF; the page
 * is windows-1251, so the Cyrillic fixed texts are written as their bytes. */
#ifndef BENCH_PAGE_OUT_H
#define BENCH_PAGE_OUT_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define PAGE_BUFFER_SIZE (1 << 20)

struct page_out {
    FILE *file;
    char *buf;
    size_t used;
};

static void page_flush(struct page_out *out)
{
    if (fwrite(out->buf, 1, out->used, out->file) != out->used) {
        perror("write");
        exit(1);
    }
    out->used = 0;
}

/* Room for `n` more bytes, flushing first when needed (n < buffer size). */
static char *page_room(struct page_out *out, size_t n)
{
    if (out->used + n > PAGE_BUFFER_SIZE) page_flush(out);
    return out->buf + out->used;
}

static void page_put(struct page_out *out, const char *s, size_t n)
{
    memcpy(page_room(out, n), s, n);
    out->used += n;
}

static void page_puts(struct page_out *out, const char *s) { page_put(out, s, strlen(s)); }

static void page_open(struct page_out *out, const char *path)
{
    out->file = fopen(path, "wb");
    out->buf = malloc(PAGE_BUFFER_SIZE);
    out->used = 0;
    if (!out->file || !out->buf) {
        perror(path);
        exit(1);
    }
}

static void page_close(struct page_out *out)
{
    page_flush(out);
    if (fclose(out->file) != 0) {
        perror("close");
        exit(1);
    }
    free(out->buf);
}

/* The head lines, the heading with the table's path and the table start. */
static void page_head(struct page_out *out, const char *table_path)
{
    page_puts(out,
              "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
              "<HTML><HEAD>\r\n"
              "<meta http-equiv=\"content-type\" content=\"text/html;charset=windows-1251\">\r\n"
              "<meta name=\"keywords\" content=\"\">\r\n"
              "<meta name=\"author\" content=\"\">\r\n"
              "<meta name=\"generator\" content=\"Veltrano 1.0\">\r\n"
              "<title>\xC1\xE0\xE7\xE0 \xE4\xE0\xED\xED\xFB\xF5</title>\r\n"
              "</HEAD>\r\n"
              "<BODY BGCOLOR=\"#FFFFEE\">\r\n"
              "<H1><Center>\xC4\xE0\xED\xED\xFB\xE5 \xE8\xE7 \xE1\xE0\xE7\xFB \xE4\xE0\xED\xED\xFB\xF5 ");
    page_puts(out, table_path);
    page_puts(out, "</Center></H1>\r\n<table border=\"2\" align=\"center\">\r\n");
}

static void page_tail(struct page_out *out) { page_puts(out, "</table>\r\n</BODY>\r\n</HTML>\r\n"); }

#endif
