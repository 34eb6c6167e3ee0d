#!/usr/bin/python3
"""The screens in a real browser: erphost serve on a copy of the demo, headless
Chromium through chromedriver, walked as a user walks them.

    serve_test.py BIN_DIR WORK_DIR [TEST...]

The tests named (all when none is) run each on its own server and copy of the
demo: the test run starts one process a test, side by side, on the demo
database KORVA_DEMO_MODEL names (else init makes one per build of erphost).
Screenshots of what each step saw go to WORK_DIR/screenshots. Run with
Debian's /usr/bin/python3 (python3-selenium)."""

import datetime
import http.cookiejar
import json
import os
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

BIN = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build/check/bin"
WORK = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else "build/check/tmp/serve_test"
SHOTS = os.path.join(WORK, "screenshots")
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
ERPHOST = os.path.join(BIN, "erphost")
TIMEOUT = 90  # seconds a step may take under the sanitizers


# The demo's day (its rows lie around it, in the week the demo was made):
# the server runs on it, 10:00, and the dates typed are days from it.
DEMO_DAY = None


def dia(n=0):
    return (DEMO_DAY + datetime.timedelta(days=n)).strftime("%d/%m/%Y")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """erphost serve on a fresh copy of the demo database."""

    def __init__(self):
        os.makedirs(WORK, exist_ok=True)
        os.makedirs(SHOTS, exist_ok=True)
        self.db = os.path.join(WORK, "erp.db")
        # one demo model per build of erphost
        model = os.environ.get("KORVA_DEMO_MODEL") or os.path.join(WORK, "modelo-%d.db" % int(os.path.getmtime(ERPHOST)))
        if not os.path.exists(model):
            subprocess.run([ERPHOST, "--db", model + ".new", "init", "--demo", "--force"], check=True,
                           stdout=subprocess.DEVNULL, cwd=WORK)
            os.replace(model + ".new", model)
        # a journal an earlier run left beside the copy would be read into it
        for leftover in ("", "-wal", "-shm", "-journal"):
            if os.path.exists(self.db + leftover):
                os.remove(self.db + leftover)
        shutil.copyfile(model, self.db)
        self.port = free_port()
        self.url = "http://127.0.0.1:%d/" % self.port
        self.log = open(os.path.join(WORK, "serve.log"), "w")
        # the demo's banks write their remittance files there
        # (numbered through the day: each run starts from an empty folder)
        self.remessas = os.path.join(WORK, "remessas")
        shutil.rmtree(self.remessas, ignore_errors=True)
        os.makedirs(self.remessas)
        with sqlite3.connect(self.db) as c:
            c.execute("UPDATE \"KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO\" SET DIRETORIO_ARQUIVO_REMESSA = ?",
                      (self.remessas + "/",))
            day = c.execute("SELECT date(julianday('1899-12-30') + DATA_DEMONSTRACAO) "
                            "FROM \"KORVA.DEMONSTRACAO\"").fetchone()[0]
        c.close()
        global DEMO_DAY
        DEMO_DAY = datetime.date.fromisoformat(day)
        self.process = subprocess.Popen([ERPHOST, "--db", self.db, "serve", "--port", str(self.port),
                                         "--worker-timeout", "60", "--output", self.remessas],
                                        stdout=subprocess.PIPE, stderr=self.log, cwd=WORK, text=True,
                                        env=dict(os.environ, KORVA_PLUGIN_DIR=BIN, KORVA_CLOCK=dia() + " 10:00:00"))
        line = self.process.stdout.readline()
        if "http://" not in line:
            raise RuntimeError("erphost serve did not start: " + line)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=60)
        self.log.close()

    def log_text(self):
        with open(os.path.join(WORK, "serve.log")) as f:
            return f.read()

    def query(self, sql, *params):
        with sqlite3.connect(self.db, timeout=30) as c:
            return c.execute(sql, params).fetchall()


def browser():
    options = webdriver.ChromeOptions()
    for a in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage", "--window-size=1400,1000",
              "--user-data-dir=" + tempfile.mkdtemp(prefix="chromium-", dir=WORK)]:
        options.add_argument(a)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {"download.default_directory": os.path.join(WORK, "downloads")})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class Page:
    """One browser at the server, with the steps a user takes."""

    def __init__(self, server, name):
        self.server = server
        self.name = name
        self.driver = browser()
        self.shot_no = 0
        self.driver.get(server.url)
        self.wait(lambda d: d.find_element(By.ID, "login-user").is_displayed())

    def quit(self):
        self.driver.quit()

    def wait(self, condition, timeout=TIMEOUT):
        return WebDriverWait(self.driver, timeout, poll_frequency=0.1).until(condition)

    def shot(self, what):
        self.shot_no += 1
        self.driver.save_screenshot(os.path.join(SHOTS, "%s-%02d-%s.png" % (self.name, self.shot_no, what)))

    def login(self, user, password, company):
        for field, value in (("login-user", user), ("login-password", password), ("login-company", company)):
            e = self.driver.find_element(By.ID, field)
            e.clear()
            e.send_keys(value)
        self.driver.find_element(By.ID, "login-submit").click()

    def panel(self):
        return self.driver.find_element(By.CSS_SELECTOR, ".tabpanel:not([hidden])")

    def settle(self):
        """Waits until the tab's queue of actions has drained."""
        self.driver.execute_script(
            "const t = app.tabs.get(app.active); window.__done = false;"
            "t.queue.then(() => { window.__done = true; });")
        self.wait(lambda d: d.execute_script("return window.__done"))

    def open_screen(self, export, form):
        self.driver.find_element(By.CSS_SELECTOR, "[data-export='%s']" % export).click()
        self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, ".tabpanel:not([hidden]) .form.active[data-form='%s']" % form))

    def active_form(self):
        return self.panel().find_element(By.CSS_SELECTOR, ".form.active")

    def control(self, name):
        return self.active_form().find_element(By.CSS_SELECTOR, "[data-name='%s']" % name)

    def fresh(self, step):
        """Runs a step again when the page redrew what it held meanwhile."""
        for _ in range(50):
            try:
                return step()
            except StaleElementReferenceException:
                time.sleep(0.1)
        return step()

    def click(self, name):
        self.fresh(lambda: self.control(name).click())
        self.settle()

    def type(self, name, text):
        """Clicks into an edit (the screen moves its focus there), types over
        its text and leaves it with Tab, as a user does."""
        self.fresh(lambda: self.control(name).click())
        self.settle()

        def step():
            e = self.control(name)
            e.send_keys(Keys.CONTROL, "a")
            e.send_keys(text)
            e.send_keys(Keys.TAB)
        self.fresh(step)
        self.settle()

    def select(self, name, item):
        def step():
            for option in self.control(name).find_elements(By.TAG_NAME, "option"):
                if option.text == item:
                    option.click()
                    return
            raise AssertionError("%s has no item %s" % (name, item))
        self.fresh(step)
        self.settle()

    def page_tab(self, pages, caption):
        self.control(pages).find_element(By.XPATH, ".//button[@data-page][normalize-space(.)='%s']" % caption).click()
        self.settle()

    def wait_form(self, form):
        self.wait(lambda d: d.find_elements(By.CSS_SELECTOR, ".tabpanel:not([hidden]) .form.active[data-form='%s']" % form))

    def dialog(self):
        return self.wait(lambda d: d.find_element(By.CSS_SELECTOR, ".tabpanel:not([hidden]) .dialog"))

    def answer(self, result):
        self.dialog().find_element(By.CSS_SELECTOR, "[data-answer='%s']" % result).click()
        self.settle()

    def grid_texts(self, name):
        return [r.text for r in self.control(name).find_elements(By.CSS_SELECTOR, "tr[data-row]")]

    def unlabelled(self):
        """The controls of the active form a user types into or chooses in
        that no visible label names, and the labels that overlap another
        control of the form or stand cut past its right edge."""
        return self.driver.execute_script("""
            const form = document.querySelector('.tabpanel:not([hidden]) .form.active');
            const shown = (e) => { const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0; };
            const name = (e) => (e.closest('[data-name]') || e).getAttribute('data-name') || e.outerHTML.slice(0, 60);
            const faults = [];
            // what a user types into or chooses in: shown, enabled, writable
            const fields = [...form.querySelectorAll('input, select, textarea')].filter(
                (e) => e.type !== 'hidden' && shown(e) && !e.disabled && !e.readOnly && !e.closest('table.grid'));
            for (const e of fields) {
                const labels = [...(e.labels || [])].filter((l) => shown(l) && l.textContent.trim());
                if (!labels.length) faults.push('no label: ' + name(e));
            }
            const edge = form.getBoundingClientRect().right + 1;
            const labels = [...form.querySelectorAll('label.label')].filter(shown);
            const boxes = [...labels, ...fields, ...form.querySelectorAll('button')].filter(shown);
            for (const l of labels) {
                const a = l.getBoundingClientRect();
                if (a.right > edge) faults.push('cut: ' + l.textContent);
                for (const o of boxes) {
                    if (o === l || o.contains(l) || l.contains(o)) continue;
                    const b = o.getBoundingClientRect();
                    if (a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1)
                        faults.push('overlap: ' + l.textContent + ' / ' + name(o));
                }
            }
            return faults;""")

    def labelled_at_widths(self, test, what):
        """Every field labelled, nothing overlapping or cut, wide and narrow."""
        for width in (1400, 760):
            self.driver.set_window_size(width, 1000)
            time.sleep(0.2)
            self.shot("%s-%d" % (what, width))
            test.assertEqual(self.unlabelled(), [], "%s at %dpx" % (what, width))
        self.driver.set_window_size(1400, 1000)

    def csrf(self):
        return self.driver.execute_script("return app.csrf")

    def cookie(self):
        return "; ".join("%s=%s" % (c["name"], c["value"]) for c in self.driver.get_cookies())


def post(server, path, body, cookie, csrf=None):
    request = urllib.request.Request(server.url.rstrip("/") + path, data=json.dumps(body).encode(), method="POST",
                                     headers={"Content-Type": "application/json", "Cookie": cookie})
    if csrf:
        request.add_header("X-CSRF-Token", csrf)
    try:
        with urllib.request.urlopen(request, timeout=TIMEOUT) as r:
            return r.status, json.loads(r.read())
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read() or b"{}")


def host_routine(page, action, fields=None, ticks=None, choose=None, upload=None):
    """One of the host's routines from the menu: rows ticked by their first
    cell, list items chosen by how they begin, fields typed; its output."""
    page.driver.find_element(By.CSS_SELECTOR, "#host-actions [data-action='%s']" % action).click()
    form = page.wait(lambda d: d.find_element(By.CSS_SELECTOR, ".tabpanel:not([hidden]) form[data-action='%s']" % action))
    for name, value in (fields or {}).items():
        form.find_element(By.NAME, name).send_keys(value)
    for name, firsts in (ticks or {}).items():
        table = page.wait(lambda d: form.find_element(By.CSS_SELECTOR, "table[data-choices='%s']" % name))
        for first in firsts:
            row = [r for r in table.find_elements(By.CSS_SELECTOR, "tr[data-value]")
                   if r.find_elements(By.TAG_NAME, "td")[1].text == first][0]
            row.find_element(By.CSS_SELECTOR, "input[type=checkbox]").click()
    for name, start in (choose or {}).items():
        select = page.wait(lambda d: form.find_element(By.CSS_SELECTOR, "select[data-choices='%s']" % name))
        [o for o in select.find_elements(By.TAG_NAME, "option") if o.text.startswith(start)][0].click()
    for name, path in (upload or {}).items():
        form.find_element(By.NAME, name).send_keys(path)
    page.shot(action + "-escolhido")
    form.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
    out = page.wait(lambda d: (lambda t: t if t and t != "Executando…" else None)(
        page.panel().find_element(By.CSS_SELECTOR, ".host-output").text))
    page.shot(action)
    return out


def santander_bills_modality(page, number, value):
    """A new title's modality editor on Santander, form of launch bills and taxes by bar code."""
    new_title(page, number, value)
    page.page_tab("PageControl1", "Modalidade Pagamento")
    page.click("SpeedButton1")
    page.wait_form("F_Titulo_Pagar_Detalhe_Modalidade")
    page.type("DBEdit2", "33")
    page.select("dbFormaLancamentoSantander", "Pagamento de Contas e Tributos com Código de Barras")


def current_supplier_title(page, number, supplier="3"):
    """A supplier's open title made the current row of the payment screen; the grid's name."""
    page.open_screen("ex_pagamento_titulo", "F_Pagamento_Titulo_Novo")
    page.select("ComboBox1", "Fornecedor")
    page.type("Edit3", supplier)
    page.type("Edit2", "4501")
    grid = "cxGridTitulosAbertosDBTV"
    page.fresh(lambda: [e for e in page.control(grid).find_elements(By.CSS_SELECTOR, "tr[data-row]")
                        if number in e.text][0].click())
    page.settle()
    return grid


def open_export_order(page, number):
    """An export order of company 2 found on the order list, in its editor."""
    page.open_screen("Ex_F_OrdemVendaExportacao", "F_OrdemVendaExportacao")
    page.fresh(lambda: page.control("DBLookupComboBox1").find_element(By.CSS_SELECTOR, "option[value='2']").click())
    page.settle()
    page.click("RdBtnAmbas")
    page.click("B_Localiza")
    page.fresh(lambda: [r for r in page.control("grdOV").find_elements(By.CSS_SELECTOR, "tr[data-row]")
                        if r.text.startswith(number + " ")][0].click())
    page.settle()
    page.click("B_Altera")
    page.wait_form("F_OrdemVendaExportacaoDetalhe")


def settlement_editor(page, key, opened=False):
    """The settlement editor of company 1's receivable title found by its key."""
    if not opened:
        page.open_screen("Ex_F_Liquidacao_Titulo", "F_Liquidacao_Titulo")
    page.type("Edit1", key)
    page.click("b_todos")
    page.click("b_baixar")
    page.wait_form("F_Liquidacao_Titulo_Detalhe")


def new_title(page, number, value):
    """A title of company 2 typed in the payable editor, saved."""
    page.click("B_Novo")
    page.wait_form("F_Titulo_Pagar_Detalhe")
    for name, text in (("DBEdit20", "2"), ("DBEdit13", "2"), ("DBEdit1", number), ("DBEdit2", "1"),
                       ("DBDateEdit2", dia(3)), ("DBDateEdit3", dia(3)), ("DBEdit4", "1"),
                       ("DBEdit7", value)):
        page.type(name, text)


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.pages = []

    def tearDown(self):
        for p in self.pages:
            p.shot("fim")
            p.quit()

    def page(self, name):
        p = Page(self.server, name)
        self.pages.append(p)
        return p

    def logged_in(self, name, company="2"):
        p = self.page(name)
        p.login("DEMO", "demo", company)
        p.wait(lambda d: d.find_element(By.ID, "main").is_displayed())
        return p

    def test_1_login_refuses_a_wrong_password_then_lists_the_screens(self):
        p = self.page("login")
        p.login("DEMO", "errada", "2")
        error = p.wait(lambda d: d.find_element(By.ID, "login-error").text)
        self.assertIn("inválidos", error)
        p.shot("senha-errada")
        self.assertFalse(p.driver.find_element(By.ID, "main").is_displayed())
        p.login("DEMO", "demo", "2")
        p.wait(lambda d: d.find_element(By.ID, "main").is_displayed())
        screens = [e.text for e in p.driver.find_elements(By.CSS_SELECTOR, "#screens button")]
        self.assertIn("Títulos a Pagar", screens)
        self.assertIn("Ordens de Venda de Exportação", screens)
        routines = [e.text for e in p.driver.find_elements(By.CSS_SELECTOR, "#host-actions button")]
        self.assertIn("Remessa de Pagamento Eletrônico", routines)
        cookie = [c for c in p.driver.get_cookies() if c["name"] == "korva_session"][0]
        self.assertTrue(cookie["httpOnly"])
        self.assertEqual(cookie.get("sameSite"), "Strict")
        self.assertGreaterEqual(len(cookie["value"]), 32)
        p.shot("telas")
        self.assertNotIn("demo", self.server.log_text().replace("DEMO", ""))

    def test_2_payable_main_road_title_modality_approve_batch_remittance(self):
        p = self.logged_in("pagar")
        p.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
        p.shot("lista")
        santander_bills_modality(p, "NF-9301", "123,45")
        p.type("edtCodBarraSantanderCtaTriComCodigoBarra", "82870000001234500012027011512345678901234567")
        p.shot("modalidade")
        p.click("B_Grava")
        p.wait_form("F_Titulo_Pagar_Detalhe")
        p.shot("titulo")
        p.click("B_Grava")
        p.wait_form("F_Titulo_Pagar")
        p.type("Word_Search", "NF-9301")
        p.click("B_Pesquisa")
        rows = p.grid_texts("DBGrid1")
        self.assertTrue(any("NF-9301" in r for r in rows), rows)
        p.shot("titulo-listado")
        stored = self.server.query("SELECT SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, ROUND(VALOR * 100) FROM "
                                   "\"KORVA_FIN.TITULO_PAGAR\" WHERE NUMERO_TITULO = 'NF-9301'")
        self.assertEqual(len(stored), 1, stored)
        titulo = str(stored[0][0])
        self.assertEqual(stored[0][1:], (2, 12345))

        out = host_routine(p, "approve", ticks={"titulos": ["NF-9301"]})
        self.assertIn("Título NF-9301 aprovado.", out)
        out = host_routine(p, "batch", {"--date": dia(3)}, ticks={"titulos": ["NF-9301"]},
                           choose={"--account": "033 - Banco Santander"})
        lote = out.split("Lote ")[1].split(" ")[0]
        self.assertTrue(lote.isdigit(), out)
        self.assertRegex(out, r"^Lote %s criado com 1 título, 123,45 a pagar em %s; envie-o em " % (lote, dia(3)))
        out = host_routine(p, "remittance", choose={"lote": lote + " · "})
        self.assertNotIn(self.server.remessas, out)
        self.assertRegex(out, r"Lote %s enviado\. Arquivo de remessa: [^/\s]+\n?$" % lote)
        name = out.strip().splitlines()[-1].split(": ")[-1]
        link = p.wait(lambda d: next((a for a in d.find_elements(By.CSS_SELECTOR, ".tabpanel:not([hidden]) .files a.output")
                                      if name in a.text), None))
        # the output folder by its own name, no folder of the server
        self.assertEqual(link.text.split(" (")[0], "remessas/" + name)
        href = link.get_attribute("href")
        request = urllib.request.Request(href, headers={"Cookie": p.cookie()})
        with urllib.request.urlopen(request, timeout=TIMEOUT) as r:
            content = r.read().decode("cp1252")
        lines = content.splitlines()
        self.assertTrue(all(len(l) == 240 for l in lines), out)
        segment = [l for l in lines if l[7] == "3" and l[13] == "O"]
        self.assertEqual(segment[0][17:61], "82870000001234500012027011512345678901234567")

    def test_3_message_box_and_modal_form(self):
        p = self.logged_in("mensagem")
        p.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
        p.click("B_Novo")
        p.wait_form("F_Titulo_Pagar_Detalhe")
        p.shot("modal-aberto")
        p.click("B_Grava")
        text = p.dialog().text
        self.assertIn("Numero do Titulo Precisa Ser Preenchido", text)
        p.shot("mensagem")
        p.answer("OK")
        p.click("B_Sair")
        self.assertIn("Deseja gravar o registro?", p.dialog().text)
        p.answer("No")
        p.wait_form("F_Titulo_Pagar")
        self.assertEqual(len(p.panel().find_elements(By.CSS_SELECTOR, ".form")), 1)
        p.shot("modal-fechado")

    def test_4_grid_cell_of_the_payment_screen(self):
        p = self.logged_in("grade", company="1")
        grid = current_supplier_title(p, "NF-46001")
        selected = "tr.current td[data-field='SELECIONADO']"
        self.assertEqual(p.fresh(lambda: p.control(grid).find_element(By.CSS_SELECTOR, selected).text), "[ ]")
        p.fresh(lambda: p.control(grid).find_element(By.CSS_SELECTOR, selected).click())
        p.settle()
        self.assertEqual(p.fresh(lambda: p.control(grid).find_element(By.CSS_SELECTOR, selected).text), "[X]")
        p.shot("celula")

    def test_5_report_preview_shows_its_pdf(self):
        p = self.logged_in("relatorio")
        p.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
        p.click("B_Print")
        p.wait_form("F_Preview")
        link = p.wait(lambda d: d.find_element(By.CSS_SELECTOR, ".tabpanel:not([hidden]) .form.active a.pdf-link"))
        p.shot("previa")
        request = urllib.request.Request(link.get_attribute("href"), headers={"Cookie": p.cookie()})
        with urllib.request.urlopen(request, timeout=TIMEOUT) as r:
            self.assertEqual(r.headers["Content-Type"], "application/pdf")
            self.assertTrue(r.read().startswith(b"%PDF-"))
        # nothing outside the worker's folder is served
        bad = link.get_attribute("href").split("path=")[0] + "path=..%2F..%2Ferp.db"
        with self.assertRaises(urllib.error.HTTPError) as e:
            urllib.request.urlopen(urllib.request.Request(bad, headers={"Cookie": p.cookie()}), timeout=TIMEOUT)
        self.assertEqual(e.exception.code, 404)

    def test_6_a_killed_worker_shows_its_message_while_another_tab_goes_on(self):
        p = self.logged_in("worker")
        p.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
        first = p.driver.execute_script("return app.active")
        pids = [int(l.split("worker ")[1].rstrip(")"))
                for l in self.server.log_text().splitlines() if "opened ex_titulo_pagar" in l and "worker " in l]
        p.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
        # a title of the test's own for the other tab's list to find: the
        # test runs on a copy of the demo as init made it
        new_title(p, "NF-9406", "10,00")
        p.click("B_Grava")
        p.wait_form("F_Titulo_Pagar")
        os.kill(pids[-1], 9)
        p.driver.execute_script("activate(arguments[0])", first)
        p.click("B_Pesquisa")
        message = p.wait(lambda d: d.find_element(By.CSS_SELECTOR, ".tabpanel:not([hidden]) .ended").text)
        self.assertIn("terminou de forma inesperada", message)
        p.shot("worker-morto")
        other = [k for k in p.driver.execute_script("return [...app.tabs.keys()]") if k != first][0]
        p.driver.execute_script("activate(arguments[0])", other)
        p.click("B_Pesquisa")
        self.assertTrue(p.grid_texts("DBGrid1"))
        p.shot("outra-aba")

    def test_7_two_sessions_save_at_once(self):
        a = self.logged_in("sessao-a")
        b = self.logged_in("sessao-b")
        for page, number in ((a, "NF-9401"), (b, "NF-9402")):
            page.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
            new_title(page, number, "10,00")
        # both clicks leave before either answer comes back
        a.control("B_Grava").click()
        b.control("B_Grava").click()
        a.settle()
        b.settle()
        for page in (a, b):
            page.wait_form("F_Titulo_Pagar")
            page.shot("gravado")
        rows = self.server.query("SELECT NUMERO_TITULO FROM \"KORVA_FIN.TITULO_PAGAR\" WHERE NUMERO_TITULO IN "
                                 "('NF-9401', 'NF-9402') ORDER BY 1")
        self.assertEqual(rows, [("NF-9401",), ("NF-9402",)])

    def test_8_a_request_without_the_csrf_token_is_refused(self):
        p = self.logged_in("csrf")
        p.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
        tab = p.driver.execute_script("return app.tabs.get(app.active).id")
        status, body = post(self.server, "/api/act", {"tab": tab, "line": "click B_Novo"}, p.cookie())
        self.assertEqual(status, 403, body)
        status, body = post(self.server, "/api/act", {"tab": tab, "line": "click B_Novo"}, p.cookie(), "0" * 64)
        self.assertEqual(status, 403, body)
        status, body = post(self.server, "/api/act", {"tab": tab, "line": "state"}, p.cookie(), p.csrf())
        self.assertEqual(status, 200, body)
        self.assertEqual([f["name"] for f in body["state"]["forms"]], ["F_Titulo_Pagar"])

    def test_10_the_receipt_screen_of_the_host_opens_in_its_tab(self):
        p = self.logged_in("recebimento", "1")
        screens = [e.text for e in p.driver.find_elements(By.CSS_SELECTOR, "#screens button")]
        self.assertIn("Recebimento de Títulos", screens)
        p.open_screen("receipt", "F_Recebimento_Titulo")
        self.assertTrue(p.control("b_baixar").is_displayed())
        p.shot("recebimento")

    def test_9_grid_bands_footers_groups_colours_and_bevels(self):
        p = self.logged_in("desenho")
        # the payable list: a check box's own font colour, the white tool bar
        # panel, the bevel under it as a line
        p.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
        self.assertEqual(p.control("CheckBox1").value_of_css_property("color"), "rgba(0, 0, 128, 1)")
        self.assertEqual(p.control("Panel_ToolBar").value_of_css_property("background-color"), "rgba(255, 255, 255, 1)")
        self.assertIn("hline", p.control("Bevel_Panel").get_attribute("class"))
        p.shot("cores")
        # the receivable list's banded view: band captions over their columns
        p.open_screen("ex_titulo_receber", "F_Titulo_Receber_Novo")
        bands = p.control("view_TituloReceber").find_elements(By.CSS_SELECTOR, "tr.bands th.band")
        self.assertEqual([(b.text, b.get_attribute("colspan")) for b in bands],
                         [("", "10"), ("Boleto", "3"), ("", "8"), ("Ordem Venda", "3")])
        # each open title's row in the list's legend colours, painted by the
        # screen's draw event row by row (red late, blue on time)
        colours = p.fresh(lambda: {td.value_of_css_property("color") for td in p.control("view_TituloReceber").find_elements(
            By.CSS_SELECTOR, "tr[data-row]:not(.current):not(.marked) td[data-field='NUMERO_TITULO']")})
        self.assertTrue(colours and colours <= {"rgba(255, 0, 0, 1)", "rgba(0, 0, 255, 1)"}, colours)
        p.shot("bandas")
        # export order 5550: its invoice's footer sum under the column, then
        # the invoice's realized expenses grouped by account
        open_export_order(p, "5550")
        p.page_tab("PageControl1", "Invoices")
        sums = [td.text for td in p.control("DTVInvoice").find_elements(By.CSS_SELECTOR, "tfoot td.footer-cell")]
        self.assertEqual(sums, ["", "", "", "", "", "", "", "", "", "", "2.500,00", ""])
        p.shot("rodape")
        p.click("b_modifica")
        p.wait_form("F_OrdemVendaExportacaoDetalheInvoice")
        p.page_tab("PageControl1", "Despesas")
        p.page_tab("pcDespesas", "Despesas Realizadas")

        def lines():
            return p.fresh(lambda: [(r.get_attribute("class"), r.text) for r in
                                    p.control("DTVNotasDespesa").find_elements(By.CSS_SELECTOR, "tbody tr, table > tr")
                                    if "group-row" in r.get_attribute("class") or r.get_attribute("data-row")])

        def toggle():
            p.fresh(lambda: p.control("DTVNotasDespesa").find_element(By.CSS_SELECTOR, "tr.group-row .group-toggle").click())
            p.settle()

        shown = lines()
        self.assertEqual(len(shown), 2, shown)
        self.assertEqual(shown[0], ("group-row", "− Conta Contábil : 5551 - FRETE INTERNACIONAL (1)"))
        self.assertIn("1.200,00", shown[1][1])
        p.shot("grupo")
        toggle()
        self.assertEqual(lines(), [("group-row", "+ Conta Contábil : 5551 - FRETE INTERNACIONAL (1)")])
        p.shot("grupo-fechado")
        toggle()
        self.assertEqual(len(lines()), 2)

    def test_11_every_field_of_the_payable_editor_has_its_label(self):
        p = self.logged_in("rotulos-pagar")
        p.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
        p.click("B_Novo")
        p.wait_form("F_Titulo_Pagar_Detalhe")
        label = p.control("L_Fornecedor")
        self.assertEqual(label.tag_name, "label")
        self.assertEqual(label.text, "Fornecedor")
        supplier = p.control("DBEdit2")
        self.assertEqual(label.get_attribute("for"), supplier.get_attribute("id"))
        # the look-up's button and the name it finds stand with the edit
        piece = label.find_element(By.XPATH, "..")
        self.assertEqual([e.get_attribute("data-name") for e in piece.find_elements(By.CSS_SELECTOR, "[data-name]")],
                         ["L_Fornecedor", "DBEdit2", "b_Fornecedor", "DBEdit3"])
        p.labelled_at_widths(self, "documento")
        p.page_tab("PageControl1", "Favorecido")
        p.labelled_at_widths(self, "favorecido")

    def test_12_every_field_of_the_receivable_editor_has_its_label(self):
        p = self.logged_in("rotulos-receber")
        p.open_screen("ex_titulo_receber", "F_Titulo_Receber_Novo")
        p.click("B_Novo")
        p.wait_form("F_Titulo_Receber_Novo_Detalhe")
        for name, text in (("DBEdit1", "Número"), ("DBEdit2", "Cliente"), ("RaruzoDBDateTimeEdit3", "Vencimento"),
                           ("DBEdit4", "Valor")):
            edit = p.control(name)
            labels = p.active_form().find_elements(By.CSS_SELECTOR, "label[for='%s']" % edit.get_attribute("id"))
            self.assertEqual([l.text for l in labels], [text], name)
        p.labelled_at_widths(self, "documento")
        # the client's look-up answers into the name beside it
        p.type("DBEdit2", "4")
        self.assertEqual(p.fresh(lambda: p.control("DBText33").text), "Supermercados Planalto Ltda")
        p.shot("cliente")


    def test_13_every_field_of_the_modality_editor_has_its_label(self):
        p = self.logged_in("rotulos-modalidade")
        p.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
        santander_bills_modality(p, "NF-9313", "80,00")
        # the sub-page reads its caption, not its name
        tabs = [b.text for b in p.control("pgFormaLancSantander").find_elements(By.CSS_SELECTOR, "button[data-page]")]
        self.assertTrue(tabs and not any(t.startswith("Tab") for t in tabs), tabs)
        p.labelled_at_widths(self, "santander")
        # the tax page of a GARE: taxpayer, period and the registrations, each under its label
        p.select("dbFormaLancamentoSantander", "Tributo - GARE SP ICMS")
        for name, text in (("dbeIdContribuinteSantander", "Identificação Contribuinte"),
                           ("lblExercicioSantander", None),
                           ("dbeIeTributoSantander", "Inscrição Estadual / Cód. Município / N° Declaração"),
                           ("dbeDividaAtivaTributoSantander", "Código Dívida Ativa / N° Etiqueta")):
            if text is None:
                self.assertEqual(p.control(name).text, 'Exercício ("MMAAAA")')
                continue
            edit = p.control(name)
            labels = p.active_form().find_elements(By.CSS_SELECTOR, "label[for='%s']" % edit.get_attribute("id"))
            self.assertEqual([l.text for l in labels], [text], name)
        p.labelled_at_widths(self, "santander-gare")
        p.select("dbFormaLancamentoSantander", "Tributo - IPVA SP, RS e MG")
        p.labelled_at_widths(self, "santander-ipva")

    def test_14_every_field_of_the_export_order_editor_has_its_label(self):
        p = self.logged_in("rotulos-exportacao")
        open_export_order(p, "5550")
        p.labelled_at_widths(self, "dados")
        p.page_tab("PageControl2", "Negociação")
        p.labelled_at_widths(self, "negociacao")

    def test_15_the_receipt_and_credit_screens_label_their_filters(self):
        p = self.logged_in("rotulos-recebimento", "1")
        p.open_screen("receipt", "F_Recebimento_Titulo")
        p.labelled_at_widths(self, "recebimento")
        p.open_screen("Ex_F_Identificacao_Credito", "F_Identificacao_Credito")
        p.labelled_at_widths(self, "identificacao")
        # the BB account's December credits: a credit's header, each field
        # named, its amount as money
        p.type("Edit2", "56789")
        p.type("RaruzoDateTimeEdit1", dia(-17))
        p.type("RaruzoDateTimeEdit2", dia(13))
        p.click("b_executa")
        p.fresh(lambda: [r for r in p.control("DBGrid1").find_elements(By.CSS_SELECTOR, "tr[data-row]")
                         if "TED-8812" in r.text][0].click())
        p.settle()
        p.click("B_Altera")
        p.wait_form("F_Identificacao_Credito_Detalhe")
        self.assertRegex(p.control("DBEdit8").get_attribute("value"), r"^\d{1,3}(\.\d{3})*,\d{2}$")
        p.labelled_at_widths(self, "credito")

    def test_16_every_field_of_the_payment_line_has_its_label(self):
        p = self.logged_in("rotulos-pagamento", company="1")
        grid = current_supplier_title(p, "NF-46001")
        p.fresh(lambda: p.control(grid).find_element(By.CSS_SELECTOR, "tr.current td[data-field='SELECIONADO']").click())
        p.settle()
        p.click("SpeedButton3")
        p.click("btnProsseguir")
        p.wait_form("F_Pagamento_Titulo_Novo_Baixa")
        p.click("b_modifica")
        p.wait_form("F_Pagamento_Titulo_Novo_Baixa_Detalhe")
        # the amounts each under its name: the one to pay is "Bruto"
        label = p.active_form().find_element(By.CSS_SELECTOR, "label[for='%s']" % p.control("DBEdit6").get_attribute("id"))
        self.assertEqual(label.text, "Bruto")
        p.labelled_at_widths(self, "linha")

    def test_17_every_field_of_the_settlement_line_has_its_label(self):
        p = self.logged_in("rotulos-liquidacao", company="1")
        settlement_editor(p, "39902")
        p.click("b_modifica")
        p.wait_form("F_Liquidacao_Titulo_Modifica")
        p.labelled_at_widths(self, "linha")

    def test_18_two_clerks_editing_one_title_the_second_is_told(self):
        a = self.logged_in("balcao-a")
        b = self.logged_in("balcao-b")
        for page in (a, b):
            page.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
            page.type("Word_Search", "NF-46006")
            page.click("B_Pesquisa")
            page.click("B_Altera")
            page.wait_form("F_Titulo_Pagar_Detalhe")
        a.type("DBEdit8", "12,34")
        a.click("B_Grava")
        a.wait_form("F_Titulo_Pagar")
        a.shot("multa-gravada")
        stored = "SELECT MULTA, OBSERVACAO FROM \"KORVA_FIN.TITULO_PAGAR\" WHERE NUMERO_TITULO = 'NF-46006'"
        self.assertEqual(self.server.query(stored), [(12.34, None)])
        b.type("edmObservacao", "Conferido com a nota")
        b.click("B_Grava")
        message = b.wait(lambda d: next((e for e in d.find_elements(
            By.CSS_SELECTOR, ".tabpanel:not([hidden]) .form.active [data-name='Memo1']")
            if "outro usuário" in (e.get_attribute("value") or e.text)), None))
        # the engine's own text, without the dataset's name in front
        self.assertEqual(message.get_attribute("value") or message.text,
                         "Não foi possível gravar o registro porque outro usuário o alterou ou excluiu depois que foi lido.")
        b.shot("recusado")
        # nothing of B's written, A's fine kept; B's typing still on the editor
        self.assertEqual(self.server.query(stored), [(12.34, None)])
        b.click("SpeedButton1")
        b.wait_form("F_Titulo_Pagar_Detalhe")
        memo = b.control("edmObservacao")
        self.assertEqual(memo.get_attribute("value") or memo.text, "Conferido com a nota")
        b.shot("edicao-mantida")
    def test_30_a_title_sent_to_the_bank_while_its_payment_waits_is_not_paid_twice(self):
        def erphost(*args):
            done = subprocess.run([ERPHOST, "--db", self.server.db] + list(args), capture_output=True, text=True,
                                  cwd=WORK, env=dict(os.environ, KORVA_PLUGIN_DIR=BIN, KORVA_CLOCK=dia() + " 10:00:00"))
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            return done.stdout.strip()

        # another workstation types NF-9002 with its transfer and approves it
        erphost("screen", "ex_titulo_pagar", "--modal", "--script",
                os.path.join(SOURCE, "host/roads/titulo_pagar_modalidade.txt"))
        titulo = str(self.server.query("SELECT SEQUENCIAL_TITULO_PAGAR FROM \"KORVA_FIN.TITULO_PAGAR\" "
                                       "WHERE NUMERO_TITULO = 'NF-9002'")[0][0])
        erphost("approve", titulo)
        # the clerk pays it by the bank and stops at the confirmation
        p = self.logged_in("pago-duas-vezes", company="1")
        grid = current_supplier_title(p, "NF-9002", supplier="1")
        p.fresh(lambda: p.control(grid).find_element(By.CSS_SELECTOR, "tr.current td[data-field='SELECIONADO']").click())
        p.settle()
        p.click("SpeedButton3")
        p.type("dbNumeroConta", "0098765")
        p.type("dbHistBanc", "23")
        p.type("dbDocumento", "850309")
        p.labelled_at_widths(self, "baixa")
        p.click("B_OK")
        self.assertIn("Confirma", p.dialog().text)
        p.shot("confirmacao")
        # meanwhile the title is batched and sent
        lote = erphost("batch", "--account", "101", "--date", dia(3), titulo).split(" ")[1]
        self.assertTrue(lote.isdigit(), lote)
        erphost("remittance", lote)
        p.answer("Yes")
        refused = p.dialog().text
        self.assertIn("O título NF-9002 está no pagamento eletrônico " + lote, refused)
        p.shot("recusado")
        self.assertEqual(self.server.query("SELECT COUNT(*) FROM \"KORVA_FIN.PAGAMENTO_TITULO\" "
                                           "WHERE SEQUENCIAL_TITULO_PAGAR = ?", int(titulo)), [(0,)])
        self.assertEqual(self.server.query("SELECT IFNULL(VALOR_PAGO, 0) FROM \"KORVA_FIN.TITULO_PAGAR\" "
                                           "WHERE SEQUENCIAL_TITULO_PAGAR = ?", int(titulo)), [(0,)])


    def test_19_keys_and_clicks_act_as_on_the_desktop(self):
        p = self.logged_in("teclas")
        p.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
        # one double-click on "Novo" opens the editor once: its own "Novo" is not pressed
        ActionChains(p.driver).double_click(p.control("B_Novo")).perform()
        p.wait_form("F_Titulo_Pagar_Detalhe")
        p.settle()
        time.sleep(0.5)
        p.settle()
        self.assertEqual(p.panel().find_elements(By.CSS_SELECTOR, ".dialog"), [])
        self.assertEqual(len(p.panel().find_elements(By.CSS_SELECTOR, ".form[data-form='F_Titulo_Pagar_Detalhe']")), 1)
        # the list behind the modal editor takes neither focus nor keys
        self.assertTrue(p.driver.execute_script(
            "return document.querySelector(\".tabpanel:not([hidden]) .form[data-form='F_Titulo_Pagar']\").inert"))
        p.shot("editor-uma-vez")
        # an empty date shows empty, its mask as the hint; typed as it stands
        date = p.control("DBDateEdit2")
        self.assertEqual(date.get_attribute("value"), "")
        self.assertEqual(date.get_attribute("placeholder"), "__/__/____")
        p.fresh(lambda: p.control("DBDateEdit2").click())
        p.settle()
        p.fresh(lambda: p.control("DBDateEdit2").send_keys(dia(3)))
        p.shot("data-digitada")
        self.assertEqual(p.control("DBDateEdit2").get_attribute("value"), dia(3))
        p.fresh(lambda: p.control("DBDateEdit2").send_keys(Keys.TAB))
        p.settle()
        self.assertEqual(p.control("DBDateEdit2").get_attribute("value"), dia(3))
        # an edit entered by a click takes what is typed in place of its text
        p.type("DBEdit7", "5,00")
        p.fresh(lambda: p.control("DBEdit7").click())
        p.settle()
        p.fresh(lambda: p.control("DBEdit7").send_keys("1.234,56" + Keys.TAB))
        p.settle()
        self.assertEqual(p.control("DBEdit7").get_attribute("value"), "1.234,56")
        # a click into another control runs the exit of the one left first:
        # the supplier's code typed, no Tab, then a click on the number
        p.fresh(lambda: p.control("DBEdit2").click())
        p.settle()
        p.fresh(lambda: p.control("DBEdit2").send_keys("1"))
        p.fresh(lambda: p.control("DBEdit1").click())
        p.settle()
        self.assertEqual(p.fresh(lambda: p.control("DBEdit3").get_attribute("value")), "Agropecuária Boa Esperança Ltda")
        self.assertEqual(p.fresh(lambda: p.control("DBEdit1").get_attribute("data-focused")), "")
        p.shot("saida-ao-clicar")
        # Tab after Tab: the focus stays inside the editor, never on the page
        for _ in range(12):
            p.driver.switch_to.active_element.send_keys(Keys.TAB)
            p.settle()
            self.assertTrue(p.driver.execute_script(
                "return !!document.activeElement.closest('.tabpanel:not([hidden]) .form.active')"),
                p.driver.execute_script("return document.activeElement.outerHTML.slice(0, 200)"))
        # Esc answers a message box
        p.click("B_Grava")
        self.assertIn("Numero do Titulo Precisa Ser Preenchido", p.dialog().text)
        p.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
        p.settle()
        self.assertEqual(p.panel().find_elements(By.CSS_SELECTOR, ".dialog"), [])
        # Alt with the underlined letter presses the captioned button: "&Sair"
        p.driver.switch_to.active_element.send_keys(Keys.ALT, "s")
        p.settle()
        self.assertIn("Deseja gravar o registro?", p.dialog().text)
        p.shot("alt-sair")
        p.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
        p.settle()
        p.wait_form("F_Titulo_Pagar_Detalhe")

    def test_20_modal_forms_over_each_other_stay_opaque(self):
        p = self.logged_in("modais")
        p.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
        santander_bills_modality(p, "NF-9320", "80,00")
        p.shot("dois-modais")
        info = p.driver.execute_script("""
            const f = (n) => document.querySelector(".tabpanel:not([hidden]) .form[data-form='" + n + "']");
            const under = f('F_Titulo_Pagar_Detalhe'), over = f('F_Titulo_Pagar_Detalhe_Modalidade');
            return { opacity: getComputedStyle(under).opacity, background: getComputedStyle(under).backgroundColor,
                     zUnder: Number(under.parentElement.style.zIndex), zOver: Number(over.parentElement.style.zIndex),
                     topUnder: under.getBoundingClientRect().top, topOver: over.getBoundingClientRect().top,
                     inert: under.inert && !over.inert };""")
        self.assertEqual(info["opacity"], "1", info)
        self.assertEqual(info["background"], "rgb(236, 233, 216)", info)
        self.assertLess(info["zUnder"], info["zOver"], info)
        self.assertGreater(info["topOver"], info["topUnder"] + 10, info)
        self.assertTrue(info["inert"], info)

    def test_21_a_reload_comes_back_to_the_screens_as_they_were(self):
        p = self.logged_in("recarga")
        p.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
        p.click("B_Novo")
        p.wait_form("F_Titulo_Pagar_Detalhe")
        p.type("DBEdit1", "NF-9421")
        p.shot("antes")
        # leaving with an editor open asks first (a driven browser's own
        # navigation skips the question, so the page's answer is asked)
        asks = "const e = new Event('beforeunload', { cancelable: true }); window.dispatchEvent(e); return e.defaultPrevented;"
        self.assertTrue(p.driver.execute_script(asks))
        p.driver.refresh()
        p.wait_form("F_Titulo_Pagar_Detalhe")
        self.assertEqual(p.fresh(lambda: p.control("DBEdit1").get_attribute("value")), "NF-9421")
        self.assertEqual([t.text for t in p.driver.find_elements(By.CSS_SELECTOR, "#tabs .tab-title")], ["Títulos a Pagar"])
        p.shot("recarregada")
        # the browser's Back and Forward come back to it too
        p.driver.execute_script("history.pushState({}, '', '#outra')")
        p.driver.back()
        p.wait_form("F_Titulo_Pagar_Detalhe")
        p.click("B_Sair")
        p.answer("No")
        p.wait_form("F_Titulo_Pagar")
        self.assertFalse(p.driver.execute_script(asks))
        # its worker ended: the tab says so plainly, and OK closes it
        tab = p.driver.execute_script("return app.tabs.get(app.active).id")
        status, body = post(self.server, "/api/close", {"tab": tab}, p.cookie(), p.csrf())
        self.assertEqual(status, 200, body)
        p.click("B_Pesquisa")
        ended = p.wait(lambda d: d.find_element(By.CSS_SELECTOR, ".tabpanel:not([hidden]) .ended"))
        self.assertIn("não existe mais no servidor", ended.text)
        self.assertIn("o que foi digitado desde a última gravação se perdeu", ended.text)
        p.shot("aba-encerrada")
        ended.find_element(By.CSS_SELECTOR, "[data-answer='OK']").click()
        p.wait(lambda d: not d.find_elements(By.CSS_SELECTOR, "#tabs .tab"))

    def test_22_the_host_routines_list_what_they_work_on(self):
        p = self.logged_in("rotinas", company="1")
        # the approval lists the titles awaiting it, each with its number,
        # supplier, due date and value; no key to type
        p.driver.find_element(By.CSS_SELECTOR, "#host-actions [data-action='approve']").click()
        table = p.wait(lambda d: d.find_element(By.CSS_SELECTOR, ".tabpanel:not([hidden]) table[data-choices='titulos']"))
        heads = [th.text for th in table.find_elements(By.TAG_NAME, "th")]
        self.assertEqual(heads, ["", "Número", "Fornecedor", "Vencimento", "Valor"])
        pending = self.server.query("SELECT NUMERO_TITULO FROM \"KORVA_FIN.TITULO_PAGAR\" WHERE CODIGO_EMPRESA = 1 "
                                    "AND DATA_BAIXA IS NULL AND IFNULL(SITUACAO_APROVACAO, 'N') IN ('N', 'V')")
        rows = [r.find_elements(By.TAG_NAME, "td")[1].text for r in table.find_elements(By.CSS_SELECTOR, "tr[data-value]")]
        self.assertEqual(sorted(rows), sorted(n for (n,) in pending))
        self.assertFalse(p.panel().find_elements(By.CSS_SELECTOR, "input[name='titulos']"))
        p.shot("aprovacao-lista")
        first = rows[0]
        p.driver.find_element(By.CSS_SELECTOR, ".tabpanel:not([hidden]) .tab-close, #tabs .tab.active .tab-close").click()
        out = host_routine(p, "approve", ticks={"titulos": [first]})
        # the command's own words, nothing but them
        self.assertEqual(out.strip(), "Título %s aprovado." % first)
        self.assertEqual(self.server.query("SELECT SITUACAO_APROVACAO FROM \"KORVA_FIN.TITULO_PAGAR\" WHERE "
                                           "NUMERO_TITULO = ? AND CODIGO_EMPRESA = 1", first), [("A",)])
        # the approved title leaves the list; the others stay, unticked
        table = p.wait(lambda d: (lambda t: t if len(t.find_elements(By.CSS_SELECTOR, "tr[data-value]")) == len(rows) - 1
                                  else None)(p.panel().find_element(By.CSS_SELECTOR, "table[data-choices='titulos']")))
        left = [r.find_elements(By.TAG_NAME, "td")[1].text for r in table.find_elements(By.CSS_SELECTOR, "tr[data-value]")]
        self.assertEqual(sorted(left), sorted(r for r in rows if r != first))
        self.assertFalse(table.find_elements(By.CSS_SELECTOR, "input[type=checkbox]:checked"))
        p.shot("aprovacao-depois")
        # the return file's bank chosen by its name; what it read, item by item, in Portuguese
        out = host_routine(p, "return", choose={"banco": "341 - Itaú"},
                           upload={"arquivo": os.path.normpath(os.path.join(
                               os.path.dirname(os.path.abspath(__file__)), "../../../returnfiles/demo/retorno_itau.ret"))})
        lines = out.splitlines()
        self.assertIn("Arquivo de retorno retorno_itau.ret (Confirmação de Pagamentos): 4 itens lidos.", lines)
        # the day is the bank's own, written in the fixed return file, not the session's
        self.assertIn("  Título NF7101 - AGROPECUARIA BOA ESPERANCA: 980,00 em 21/12/2026, aceito pelo banco "
                      "(ocorrência 00).", lines)
        self.assertIn("Aceitos pelo banco: 4; recusados: 0.", lines)
        self.assertIn("Linhas não lidas como detalhe: 6", lines)
        for raw in ("\t", "SITUACAO", "Label8", "unknown", "erphost", WORK, "/tmp/", "uploads/"):
            self.assertNotIn(raw, out)
        p.shot("retorno-lido")
        # a certificate numbered 0 is refused and stamps nothing; numbered, it stamps its batches with the number
        stamped = "SELECT COUNT(*) FROM \"KORVA_PCP.LOTE_ENTRADA\" WHERE NUMERO_DOCUMENTO IS NOT NULL"
        before = self.server.query(stamped)
        out = host_routine(p, "certificate", {"--set": "0", "--orders": "5901,5902,5903"},
                           choose={"export": "Certificado Sanitário - Resquino"})
        self.assertEqual(out.strip(), "O número do certificado precisa ser maior que zero.")
        self.assertEqual(self.server.query(stamped), before)
        out = host_routine(p, "certificate", {"--set": "4471", "--orders": "5901,5902,5903"},
                           choose={"export": "Certificado Sanitário - Resquino"})
        self.assertIn("---- página 1", out)
        self.assertIn("---- lotes carimbados (documento 4471)", out)
        self.assertGreater(self.server.query("SELECT COUNT(*) FROM \"KORVA_PCP.LOTE_ENTRADA\" "
                                             "WHERE NUMERO_DOCUMENTO = 4471")[0][0], 0)
        for raw in ("page", "stamped", "erphost", WORK, "/tmp/"):
            self.assertNotIn(raw, out)
        files = [a.text for a in p.panel().find_elements(By.CSS_SELECTOR, ".files a.file")]
        self.assertTrue(any(f.startswith("certificate.pdf ") for f in files), files)
        p.shot("certificado-impresso")
    def test_31_every_field_of_the_receipt_line_has_its_label(self):
        p = self.logged_in("rotulos-recebimento-linha", "1")
        p.open_screen("receipt", "F_Recebimento_Titulo")
        p.select("ComboBox1", "Número Título")
        p.type("Edit4", "3990-2")
        p.type("Edit3", "1")
        p.click("b_baixar")
        p.wait_form("F_Recebimento_Titulo_Banco")
        p.labelled_at_widths(self, "banco")
        p.click("b_modifica")
        p.wait_form("F_Recebimento_Titulo_Banco_Detalhe")
        p.labelled_at_widths(self, "linha")

    def test_32_a_value_typed_in_a_grid_cell_is_kept_when_the_clerk_clicks_away(self):
        p = self.logged_in("tipos-de-baixa", company="1")
        settlement_editor(p, "39902")
        settled = "SELECT DATA_BAIXA FROM \"KORVA_FIN.TITULO_RECEBER\" WHERE SEQUENCIAL_TITULO_RECEBER = 39902"
        self.assertEqual(self.server.query(settled), [(None,)])
        cash = "SELECT VALOR FROM \"KORVA_FIN.TRANSACAO_TIPO_BAIXA\" WHERE CODIGO_TIPO_BAIXA = 5"
        row = lambda: [r for r in p.control("DBGrid2").find_elements(By.CSS_SELECTOR, "tr[data-row]")
                       if r.text.startswith("5 ")][0]
        # typed over the line's amount straight away, as on the desktop's grid
        p.fresh(lambda: row().click())
        p.settle()
        p.driver.switch_to.active_element.send_keys("1113,39")
        self.assertEqual(p.driver.switch_to.active_element.get_attribute("value"), "1113,39")
        p.shot("digitado")
        # "OK" is a speed button that is off until the totals agree: the click
        # leaves the cell, whose value the grid keeps, not yet posted
        p.fresh(lambda: p.control("B_OK").click())
        p.settle()
        self.assertEqual(p.fresh(lambda: row().text), "5 À vista 1.113,39")
        self.assertEqual(p.control("DBTextTotalTipos").text, "0,00")
        self.assertIsNotNone(p.control("B_OK").get_attribute("disabled"))
        self.assertEqual(self.server.query(cash), [])
        p.shot("ok-desligado")
        # a click into another control leaves the grid: the line is posted,
        # the total follows and OK is on
        p.click("DBEdit1")
        self.assertEqual(p.control("DBTextTotalTipos").text, "1.113,39")
        self.assertIsNone(p.control("B_OK").get_attribute("disabled"))
        self.assertEqual(self.server.query(cash), [(1113.39,)])
        p.shot("total-atualizado")
        p.click("B_OK")
        p.wait_form("F_Liquidacao_Titulo")
        self.assertNotEqual(self.server.query(settled), [(None,)])
        p.shot("liquidado")
        # Esc in a cell's editor drops what was typed; Enter takes it and, as
        # on the desktop, moves on to the next column: the line is posted
        settlement_editor(p, "39903", opened=True)
        p.fresh(lambda: row().click())
        p.settle()
        p.driver.switch_to.active_element.send_keys("5")
        p.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
        p.settle()
        self.assertEqual(p.fresh(lambda: row().text), "5 À vista 0,00")
        p.driver.switch_to.active_element.send_keys("7")
        p.driver.switch_to.active_element.send_keys(Keys.ENTER)
        p.settle()
        self.assertEqual(p.fresh(lambda: row().text), "5 À vista 7,00")
        self.assertEqual(p.control("DBTextTotalTipos").text, "7,00")
        self.assertEqual(p.driver.execute_script(
            "return document.activeElement.closest('[data-name]').getAttribute('data-name')"), "DBGrid2")
        # Tab past the amount, the grid's last column, goes on to the next
        # line: the one left is posted
        p.driver.switch_to.active_element.send_keys("3")
        p.driver.switch_to.active_element.send_keys(Keys.TAB)
        p.settle()
        self.assertEqual(p.fresh(lambda: row().text), "5 À vista 3,00")
        self.assertEqual(p.fresh(lambda: p.control("DBGrid2").find_element(By.CSS_SELECTOR, "tr.current").text),
                         "6 Desconto em folha 0,00")
        self.assertEqual(p.control("DBTextTotalTipos").text, "3,00")

    def test_33_an_amount_left_shows_its_format_and_arrows_move_over_buttons(self):
        p = self.logged_in("valor-e-setas")
        p.open_screen("ex_titulo_pagar", "F_Titulo_Pagar")
        p.click("B_Novo")
        p.wait_form("F_Titulo_Pagar_Detalhe")
        value = lambda: p.fresh(lambda: p.control("DBEdit7").get_attribute("value"))
        # "0", then the whole value typed over it: shown under the field's
        # format once left, the value to type over once entered again
        p.type("DBEdit7", "0")
        self.assertEqual(value(), "0,00")
        p.fresh(lambda: p.control("DBEdit7").click())
        p.settle()
        self.assertEqual(value(), "0")
        p.fresh(lambda: p.control("DBEdit7").send_keys("1.234,56" + Keys.TAB))
        p.settle()
        self.assertEqual(value(), "1.234,56")
        p.shot("valor-formatado")
        p.fresh(lambda: p.control("DBEdit7").click())
        p.settle()
        self.assertEqual(value(), "1234,56")
        # the arrows on a focused button move to the controls beside it, in
        # its group, wrapping at the end; the grid keeps its own
        p = self.logged_in("setas", company="1")
        settlement_editor(p, "39902")
        p.click("b_modifica")
        p.wait_form("F_Liquidacao_Titulo_Modifica")
        p.click("B_Sair")
        p.wait_form("F_Liquidacao_Titulo_Detalhe")
        focused = lambda: p.driver.execute_script(
            "const e = document.querySelector('.tabpanel:not([hidden]) .form.active [data-focused]');"
            "return e && e.getAttribute('data-name')")
        self.assertEqual(focused(), "b_modifica")
        for key, name in ((Keys.ARROW_RIGHT, "b_exclui"), (Keys.ARROW_RIGHT, "DBGrid1"), (Keys.ARROW_RIGHT, "DBGrid1")):
            p.driver.switch_to.active_element.send_keys(key)
            p.settle()
            self.assertEqual(focused(), name)
            self.assertEqual(p.driver.execute_script(
                "return document.activeElement.closest('[data-name]').getAttribute('data-name')"), name)
        # nothing of the page scrolled by the keys
        self.assertEqual(p.driver.execute_script("return [window.scrollX, document.getElementById('panels').scrollLeft]"),
                         [0, 0])
        p.shot("setas")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + ["ServeTest." + name for name in sys.argv[3:]])
