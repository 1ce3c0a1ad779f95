#!/usr/bin/python3
"""vCards written and read by another implementation (python3-vobject), for the vCard tests.

  vobject_interop.py write FILE   writes two cards with vobject's own serializer
  vobject_interop.py read FILE    reads FILE with vobject and prints one "field<TAB>value..." line per value
"""
import sys

import vobject


def write(path):
    cards = []
    card = vobject.vCard()
    card.add('n').value = vobject.vcard.Name(family='张', given='三丰', additional='', prefix='', suffix='')
    card.add('fn').value = '张三丰'
    tel = card.add('tel')
    tel.value = '+86 138 0000 0000'
    tel.type_param = ['CELL', 'PREF']
    work = card.add('tel')
    work.value = '010-8888 6666'
    work.type_param = 'WORK'
    email = card.add('email')
    email.value = 'zhang@example.org'
    email.type_param = 'INTERNET'
    card.add('org').value = ['Veltrane', '研发部']
    card.add('bday').value = '1985-03-01'
    adr = card.add('adr')
    adr.value = vobject.vcard.Address(street='长安街 1 号', city='北京', region='', code='100000', country='中国')
    adr.type_param = 'HOME'
    photo = card.add('photo')
    photo.encoding_param = 'b'
    photo.type_param = 'PNG'
    photo.value = b'\x89PNG\r\n\x1a\n' + bytes(range(200))
    card.add('note').value = 'line one\nline two; with, punctuation'
    cards.append(card)

    other = vobject.vCard()
    other.add('n').value = vobject.vcard.Name(family='Doe', given='Jane', additional='Q.', prefix='Dr.', suffix='PhD')
    other.add('fn').value = 'Dr. Jane Q. Doe PhD'
    fax = other.add('tel')
    fax.value = '+1 555 0100'
    fax.type_param = ['FAX', 'WORK']
    cards.append(other)
    with open(path, 'w', encoding='utf-8', newline='') as out:
        for item in cards:
            out.write(item.serialize())


def read(path):
    with open(path, encoding='utf-8') as source:
        text = source.read()
    for card in vobject.readComponents(text):
        print('card')
        name = card.n.value
        print('\t'.join(['n', name.family, name.given, name.additional, name.prefix, name.suffix]))
        print('fn\t' + card.fn.value)
        for tel in card.contents.get('tel', []):
            types = ','.join(sorted(t.upper() for t in tel.params.get('TYPE', [])))
            print('tel\t' + types + '\t' + tel.value)
        for email in card.contents.get('email', []):
            print('email\t' + email.value)
        for photo in card.contents.get('photo', []):
            print('photo\t' + str(len(photo.value)))
        for bday in card.contents.get('bday', []):
            print('bday\t' + bday.value)
        for label in card.contents.get('x-ablabel', []):
            print('label\t' + label.group + '\t' + label.value)
        for adr in card.contents.get('adr', []):
            a = adr.value
            parts = [a.box, a.extended, a.street, a.city, a.region, a.code, a.country]
            print('\t'.join(['adr'] + [','.join(p) if isinstance(p, list) else p for p in parts]))
        for org in card.contents.get('org', []):
            print('\t'.join(['org'] + org.value))
        for title in card.contents.get('title', []):
            print('title\t' + title.value)
        for note in card.contents.get('note', []):
            print('note\t' + note.value.replace('\n', '|'))
        for impp in card.contents.get('impp', []):
            print('impp\t' + ','.join(impp.params.get('X-SERVICE-TYPE', [])) + '\t' + impp.value)
        for date in card.contents.get('x-abdate', []):
            print('x-abdate\t' + (date.group or '') + '\t' + date.value)


if __name__ == '__main__':
    {'write': write, 'read': read}[sys.argv[1]](sys.argv[2])
