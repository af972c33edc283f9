#!/usr/bin/env python3
"""The asset layout changes only white space: what a file holds, and how each
number is spelled, survive a rewrite; a file it cannot read is named and left
as it is."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tools")
sys.path.insert(0, TOOLS)
import asset_json  # noqa: E402


class AssetJsonTest(unittest.TestCase):
    def test_rewrite_keeps_order_numbers_and_text(self):
        text = ('{"objects": [{"name": "A\\u2039", "z": 1, "a": 1.0, "m": 0.9900000000000001, "e": 1e3, "n": -0,'
                ' "position": [0, 70,\n -110], "ok": true, "none": null}]}')
        out = asset_json.dumps(asset_json.loads(text))
        for spelling in ('"z": 1,', '"a": 1.0,', '"m": 0.9900000000000001,', '"e": 1e3,', '"n": -0,',
                         '"position": [0, 70, -110]', '"A\u2039"'):
            self.assertIn(spelling, out)
        self.assertLess(out.index('"z"'), out.index('"a"'))
        self.assertEqual(asset_json.dumps(asset_json.loads(out)), out)

    def test_layout_breaks_only_what_does_not_fit(self):
        names = ["LevelContent%d" % i for i in range(12)]
        out = asset_json.dumps({"objects": [{"name": "C", "components": [{"type": "T", "Levels": names}]}]})
        lines = out.split("\n")
        self.assertTrue(all(len(line) <= asset_json.WIDTH for line in lines), out)
        self.assertEqual(lines[0], "{")
        self.assertEqual(lines[1], '  "objects": [')
        # The list of names fills lines, each at most WIDTH wide, in order.
        filled = " ".join(l.strip() for l in lines if '"LevelContent' in l)
        self.assertEqual(filled, ", ".join('"%s"' % n for n in names))
        self.assertGreater(sum(1 for l in lines if '"LevelContent' in l), 1)
        short = asset_json.dumps({"object": {"name": "S", "position": [1, 2, 3]}})
        self.assertEqual(short, '{\n  "object": {"name": "S", "position": [1, 2, 3]}\n}\n')

    def test_bad_files_are_named_and_kept(self):
        cases = [
            ('{"objects": [{"name": "A", "name": "B"}]}', 'key "name" written twice'),
            ('{"objects": [\n  {"name": "A",}\n]}', ":2:"),
            ('{"objects": [{"speed": NaN}]}', "NaN is not a JSON number"),
        ]
        with tempfile.TemporaryDirectory() as d:
            for text, message in cases:
                path = os.path.join(d, "Broken.json")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
                for args in ([path], ["--check", path]):
                    run = subprocess.run([sys.executable, os.path.join(TOOLS, "asset_json.py")] + args,
                                         capture_output=True, text=True)
                    self.assertEqual(run.returncode, 1, text)
                    self.assertIn("Broken.json", run.stderr)
                    self.assertIn(message, run.stderr)
                with open(path, encoding="utf-8") as f:
                    self.assertEqual(f.read(), text)

    def test_check_names_a_file_out_of_layout_and_leaves_it(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "Loose.json")
            loose = '{\n "object": {\n  "name": "L"\n }\n}\n'
            with open(path, "w", encoding="utf-8") as f:
                f.write(loose)
            run = subprocess.run([sys.executable, os.path.join(TOOLS, "asset_json.py"), "--check", path],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertIn("Loose.json:2", run.stderr)
            with open(path, encoding="utf-8") as f:
                self.assertEqual(f.read(), loose)
            run = subprocess.run([sys.executable, os.path.join(TOOLS, "asset_json.py"), path], capture_output=True)
            self.assertEqual(run.returncode, 0)
            with open(path, encoding="utf-8") as f:
                self.assertEqual(f.read(), '{\n  "object": {"name": "L"}\n}\n')


if __name__ == "__main__":
    unittest.main()
