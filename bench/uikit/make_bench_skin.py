#!/usr/bin/env python3
"""Writes the benchmark's skin: a 650 x 560 window of about 80 controls with
images, shaped like an installer's main window (run once; output committed)."""
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent / "skin"


def png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b"")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


png(OUT / "skin/background.png", 650, 360, lambda x, y: (250 - y // 8, 250 - x // 20, 255, 255))
png(OUT / "skin/bg_setting.png", 650, 200, lambda x, y: (247, 247, 247 - y // 20, 255))
png(OUT / "skin/slide.png", 650, 300, lambda x, y: ((x * 7) % 256, (y * 5) % 256, 200, 255))
png(OUT / "skin/btn_install.png", 800, 40, lambda x, y: [(131, 114, 255), (150, 135, 255), (100, 90, 220), (180, 180, 180)][x // 200] + (255,))
png(OUT / "skin/btn_small.png", 440, 28, lambda x, y: [(240, 240, 240), (225, 225, 250), (200, 200, 240), (200, 200, 200)][x // 110] + (255,))
png(OUT / "skin/button_close.png", 80, 20, lambda x, y: [(200, 200, 200), (230, 80, 80), (180, 40, 40), (150, 150, 150)][x // 20] + (255,))
png(OUT / "skin/check.png", 20, 20, lambda x, y: (60, 160, 90, 255))
png(OUT / "skin/combo.png", 300, 28, lambda x, y: (204, 204, 204, 255) if x in (0, 299) or y in (0, 27) else (255, 255, 255, 255))
png(OUT / "skin/progress.png", 590, 6, lambda x, y: (40, 190, 116, 255))
png(OUT / "skin/dot.png", 6, 6, lambda x, y: (255, 140, 0, 255))

rows = []
for i in range(12):
    rows.append(f'''      <HorizontalLayout height="24" inset="30,2,30,2" childpadding="6">
        <CheckBox name="check_{i}" width="20" height="20" normalimage="skin/check.png" selectedimage="skin/check.png"/>
        <Text name="text_{i}" text="{{f 1}}Option number {i} with a {{a}}{{u}}{{c #8372FF}}link{{/c}}{{/u}}{{/a}}{{/f}}"/>
        <Label name="value_{i}" width="80" text="Value {i}" align="right" textcolor="#555555"/>
        <Button name="btn_{i}" width="60" stateimage="skin/btn_small.png" text="Go"/>
      </HorizontalLayout>''')
layout = f'''<?xml version="1.0" encoding="utf-8"?>
<Window size="650,560" caption="0,0,0,310" roundcorner="2,2" linkfontcolor="#ff28bf74" linkhoverfontcolor="#ffe18407">
  <Font name="Tahoma" size="14"/>
  <Font name="Tahoma" size="13"/>
  <Font name="Tahoma" size="18" bold="true"/>
  <Font id="17" name="Microsoft YaHei" size="20"/>
  <VerticalLayout bkcolor="#FFFFFFFF">
    <VerticalLayout name="top" height="360" bkimage="skin/background.png" bordercolor="#e6e6e6" bordersize="1">
      <HorizontalLayout height="30">
        <Control/>
        <HorizontalLayout width="75" inset="20,10,0,0" childpadding="5">
          <Button name="minbtn" width="20" height="20" stateimage="skin/button_close.png"/>
          <Button name="closebtn" width="20" height="20" stateimage="skin/button_close.png"/>
        </HorizontalLayout>
      </HorizontalLayout>
      <Container name="image_play" height="150" padding="1,0,1,0" bkimage="file='skin/slide.png' source='0,0,650,150'">
        <HorizontalLayout float="true" pos="305,140,345,146" childpadding="10">
          <Option name="dot1" width="6" height="6" group="dots" selected="true" selectedimage="skin/dot.png"/>
          <Option name="dot2" width="6" height="6" group="dots" selectedimage="skin/dot.png"/>
          <Option name="dot3" width="6" height="6" group="dots" selectedimage="skin/dot.png"/>
        </HorizontalLayout>
      </Container>
      <Text name="text_product_name" height="40" align="center" textcolor="#333333" text="{{f 17}}Brevio Video Editor{{/f}}"/>
      <Progress name="install_progress" height="6" padding="30,10,30,0" value="35" foreimage="file='skin/progress.png' corner='1,1,1,1'"/>
      <HorizontalLayout height="60" inset="15,10,0,0">
        <Control/>
        <Button name="install_btn" width="200" height="40" font="0" textcolor="#ffffffff" stateimage="skin/btn_install.png" text="Install"/>
        <Control/>
      </HorizontalLayout>
      <Label name="install_label" height="34" padding="30,0,0,0" font="1" text="Installing, please wait..."/>
    </VerticalLayout>
    <VerticalLayout name="settings" bkimage="skin/bg_setting.png" inset="0,4,0,0">
{chr(10).join(rows[:7])}
      <HorizontalLayout height="28" inset="30,0,0,0" childpadding="10">
        <Combo name="language_combox" width="300" normalimage="file='skin/combo.png' corner='2,2,28,2'">
          <ListItem text=" English" selected="true"/><ListItem text=" 日本語"/><ListItem text=" Deutsch"/>
        </Combo>
        <Edit name="install_file_path_edit" width="200" bordercolor="#CCCCCC" bordersize="1" text="/opt/Brevio"/>
      </HorizontalLayout>
    </VerticalLayout>
    <VerticalLayout name="Product_config" visible="false">
{chr(10).join(f'      <Label name="config_{i}" text="value {i}"/>' for i in range(25))}
    </VerticalLayout>
  </VerticalLayout>
</Window>
'''
(OUT / "BenchMain.xml").write_text(layout, encoding="utf-8")
