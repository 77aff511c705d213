#!/usr/bin/python3
"""What a user might write with python3-dbfread to publish a dBASE table as
the same page: records streamed from disk, text escaped with html.escape and
encoded to windows-1251 (characters it lacks as character references).
Renderings follow the page's defaults: dates m/d/yy, times h:mm:ss am/pm,
numbers in the 15-digit general form, money rounded to whole units.

    dbfread_page.py TABLE.dbf PAGE.html
"""
import datetime
import decimal
import html
import sys

from dbfread import DBF

HEAD = (
    '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN">\r\n'
    '<HTML><HEAD>\r\n'
    '<meta http-equiv="content-type" content="text/html;charset=windows-1251">\r\n'
    '<meta name="keywords" content="">\r\n'
    '<meta name="author" content="">\r\n'
    '<meta name="generator" content="Veltrano 1.0">\r\n'
    '<title>База данных</title>\r\n'
    '</HEAD>\r\n'
    '<BODY BGCOLOR="#FFFFEE">\r\n'
    '<H1><Center>Данные из базы данных {}</Center></H1>\r\n'
    '<table border="2" align="center">\r\n'
)
TAIL = '</table>\r\n</BODY>\r\n</HTML>\r\n'


def general(v):
    text = '%.15g' % v
    if 'e' in text:
        mantissa, exponent = text.split('e')
        text = '%sE%d' % (mantissa, int(exponent))
    return text


def time_text(t):
    hour = t.hour % 12 or 12
    return '%d:%02d:%02d %s' % (hour, t.minute, t.second, 'am' if t.hour < 12 else 'pm')


def date_text(d):
    return '%d/%d/%02d' % (d.month, d.day, d.year % 100)


def cell(v):
    if v is None or v == '':
        return '<td>_</td>'
    if isinstance(v, bool):
        text = 'True' if v else 'False'
    elif isinstance(v, str):
        text = html.escape(v)
    elif isinstance(v, float):
        text = general(v)
    elif isinstance(v, decimal.Decimal):
        units = int(v.to_integral_value(rounding=decimal.ROUND_HALF_UP))
        text = '{:,}'.format(abs(units))
        if units < 0:
            text = '(' + text + ')'
    elif isinstance(v, datetime.datetime):
        text = date_text(v)
        if (v.hour, v.minute, v.second) != (0, 0, 0):
            text += ' ' + time_text(v)
    elif isinstance(v, datetime.date):
        text = date_text(v)
    else:
        text = str(v)
    return '<td>' + text + '</td>'


def main():
    table_path, page_path = sys.argv[1], sys.argv[2]
    table = DBF(table_path, encoding='cp1251', ignore_missing_memofile=True)
    with open(page_path, 'w', encoding='cp1251', errors='xmlcharrefreplace', newline='') as page:
        page.write(HEAD.format(table_path))
        page.write('<tr>\r\n')
        for name in table.field_names:
            page.write('<th>' + html.escape(name) + '</th>\r\n')
        page.write('</tr>\r\n')
        for record in table:
            page.write('<tr>\r\n' + ''.join(cell(v) + '\r\n' for v in record.values()) + '</tr>\r\n')
        page.write(TAIL)


if __name__ == '__main__':
    main()
